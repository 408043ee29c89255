<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="app_name">
        <source>Quillmo</source>
        <translation>Quillmo</translation>
    </message>
    <message id="about_title">
        <source>About</source>
        <translation>About</translation>
    </message>
    <message id="about_5star">
        <source>Rate Quillmo</source>
        <translation>Rate Quillmo</translation>
    </message>
    <message id="about_feedback">
        <source>Send Feedback</source>
        <translation>Send Feedback</translation>
    </message>
    <message id="setting_title">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="navi_cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="album_list_title">
        <source>Albums</source>
        <translation>Albums</translation>
    </message>
    <message id="top_loading_text">
        <source>Loading…</source>
        <translation>Loading…</translation>
    </message>
    <message id="tool_brush">
        <source>Brush</source>
        <translation>Brush</translation>
    </message>
    <message id="tool_lasso">
        <source>Lasso</source>
        <translation>Lasso</translation>
    </message>
    <message id="tool_rec">
        <source>Rectangle</source>
        <translation>Rectangle</translation>
    </message>
    <message id="message">
        <source>Please wait</source>
        <translation>Please wait</translation>
    </message>
    <message id="imgprocessing">
        <source>A photo is being processed. You can change the tool when it is done.</source>
        <translation>A photo is being processed. You can change the tool when it is done.</translation>
    </message>
    <message id="iknow">
        <source>Got it</source>
        <translation>Got it</translation>
    </message>
    <message id="message_title">
        <source>Notice</source>
        <translation>Notice</translation>
    </message>
    <message id="ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="hdmsg">
        <source>HD sharpens the area you erased last. It may take a few seconds.</source>
        <translation>HD sharpens the area you erased last. It may take a few seconds.</translation>
    </message>
    <message id="hddone">
        <source>Start HD</source>
        <translation>Start HD</translation>
    </message>
    <message id="nocrop">
        <source>Erase something first, then HD can sharpen it.</source>
        <translation>Erase something first, then HD can sharpen it.</translation>
    </message>
    <message id="saving">
        <source>Saving…</source>
        <translation>Saving…</translation>
    </message>
    <message id="imgsaved">
        <source>Saved to your photos</source>
        <translation>Saved to your photos</translation>
    </message>
    <message id="authview_photo">
        <source>Allow Photo Access</source>
        <translation>Allow Photo Access</translation>
    </message>
    <message id="authview_des">
        <source>Quillmo needs access to your photos to open and edit them. Your originals are never changed; edits are saved as new photos.</source>
        <translation>Quillmo needs access to your photos to open and edit them. Your originals are never changed; edits are saved as new photos.</translation>
    </message>
    <message id="authview_close">
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message id="authview_photo_done">
        <source>Access Allowed</source>
        <translation>Access Allowed</translation>
    </message>
    <message id="PermitAllSetting">
        <source>Allow All Photos</source>
        <translation>Allow All Photos</translation>
    </message>
    <message id="SelectPhotoPermit">
        <source>Select Photos</source>
        <translation>Select Photos</translation>
    </message>
    <message id="PhotoAuthStatusInfoBtn">
        <source>Why?</source>
        <translation>Why?</translation>
    </message>
    <message id="PhotoAuthStatusLimitedShort">
        <source>Quillmo can see only the photos you selected.</source>
        <translation>Quillmo can see only the photos you selected.</translation>
    </message>
    <message id="PhotoAuthStatusUn">
        <source>Quillmo cannot see your photos.</source>
        <translation>Quillmo cannot see your photos.</translation>
    </message>
    <message id="PermitCloseAndContinue">
        <source>Close and Continue</source>
        <translation>Close and Continue</translation>
    </message>
    <message id="PhotoAuthStatusLimited">
        <source>You allowed Quillmo to see only some of your photos. To edit other photos, select more photos or allow access to all photos in the access settings.</source>
        <translation>You allowed Quillmo to see only some of your photos. To edit other photos, select more photos or allow access to all photos in the access settings.</translation>
    </message>
    <message id="videointro1">
        <source>Open any photo from your library.</source>
        <translation>Open any photo from your library.</translation>
    </message>
    <message id="videointro2">
        <source>Brush over what you want to remove.</source>
        <translation>Brush over what you want to remove.</translation>
    </message>
    <message id="videointro3">
        <source>It disappears in a moment.</source>
        <translation>It disappears in a moment.</translation>
    </message>
    <message id="videointro4">
        <source>Circle larger objects with the lasso.</source>
        <translation>Circle larger objects with the lasso.</translation>
    </message>
    <message id="videointro5">
        <source>Or drag a rectangle over them.</source>
        <translation>Or drag a rectangle over them.</translation>
    </message>
    <message id="videointro6">
        <source>Tap HD to sharpen, then save a new copy.</source>
        <translation>Tap HD to sharpen, then save a new copy.</translation>
    </message>
    <message id="setting_notices">
        <source>Third-Party Notices</source>
        <translation>Third-Party Notices</translation>
    </message>
    <message id="photos_access_prompt_title">
        <source>Photo access</source>
        <translation>Photo access</translation>
    </message>
    <message id="photos_access_prompt_message">
        <source>Quillmo would like to access the photos in %1. It reads them to show and edit them, and saves edited copies beside them; originals are never changed.</source>
        <translation>Quillmo would like to access the photos in %1. It reads them to show and edit them, and saves edited copies beside them; originals are never changed.</translation>
    </message>
    <message id="photos_access_allow_all">
        <source>Allow access to all photos</source>
        <translation>Allow access to all photos</translation>
    </message>
    <message id="photos_access_select">
        <source>Select photos…</source>
        <translation>Select photos…</translation>
    </message>
    <message id="photos_access_deny">
        <source>Don't allow</source>
        <translation>Don't allow</translation>
    </message>
    <message id="photos_picker_title">
        <source>Select photos</source>
        <translation>Select photos</translation>
    </message>
    <message id="photos_album_recents">
        <source>Recents</source>
        <translation>Recents</translation>
    </message>
    <message id="photos_album_screenshots">
        <source>Screenshots</source>
        <translation>Screenshots</translation>
    </message>
    <message id="photos_album_hidden">
        <source>Hidden</source>
        <translation>Hidden</translation>
    </message>
    <message id="photos_album_recently_deleted">
        <source>Recently Deleted</source>
        <translation>Recently Deleted</translation>
    </message>
    <message id="photos_error_access_denied">
        <source>Quillmo is not allowed to add photos to your library. Allow photo access in Settings.</source>
        <translation>Quillmo is not allowed to add photos to your library. Allow photo access in Settings.</translation>
    </message>
    <message id="photos_error_no_image_data">
        <source>There is no image to save.</source>
        <translation>There is no image to save.</translation>
    </message>
    <message id="photos_error_folder_not_writable">
        <source>Could not save the photo: the folder %1 cannot be written (%2).</source>
        <translation>Could not save the photo: the folder %1 cannot be written (%2).</translation>
    </message>
    <message id="photos_error_write_failed">
        <source>Could not save the photo: %1</source>
        <translation>Could not save the photo: %1</translation>
    </message>
    <message id="photos_error_no_access_to_photo">
        <source>Quillmo has no access to this photo.</source>
        <translation>Quillmo has no access to this photo.</translation>
    </message>
    <message id="album_default_name">
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message id="library_missing_title">
        <source>The photo folder can’t be opened</source>
        <translation>The photo folder can’t be opened</translation>
    </message>
    <message id="library_missing_detail">
        <source>“%1” is missing, or Quillmo is not allowed to read it. Choose another folder to see your photos.</source>
        <translation>“%1” is missing, or Quillmo is not allowed to read it. Choose another folder to see your photos.</translation>
    </message>
    <message id="library_choose_folder">
        <source>Choose Folder…</source>
        <translation>Choose Folder…</translation>
    </message>
    <message id="library_choose_folder_title">
        <source>Choose a Photo Folder</source>
        <translation>Choose a Photo Folder</translation>
    </message>
    <message id="library_access_needed">
        <source>Quillmo needs access to your photos</source>
        <translation>Quillmo needs access to your photos</translation>
    </message>
    <message id="library_access_detail">
        <source>Allow access to the photos in “%1” to open and edit them.</source>
        <translation>Allow access to the photos in “%1” to open and edit them.</translation>
    </message>
    <message id="library_allow_access">
        <source>Allow Access…</source>
        <translation>Allow Access…</translation>
    </message>
    <message id="library_empty_title">
        <source>No photos here yet</source>
        <translation>No photos here yet</translation>
    </message>
    <message id="library_empty_detail">
        <source>Add photos to “%1”, or choose another folder.</source>
        <translation>Add photos to “%1”, or choose another folder.</translation>
    </message>
    <message id="review_title">
        <source>Enjoying Quillmo?</source>
        <translation>Enjoying Quillmo?</translation>
    </message>
    <message id="review_message">
        <source>If Quillmo helped you, would you rate it? It only takes a moment and helps others find it.</source>
        <translation>If Quillmo helped you, would you rate it? It only takes a moment and helps others find it.</translation>
    </message>
    <message id="review_later">
        <source>Not Now</source>
        <translation>Not Now</translation>
    </message>
    <message id="edit_open_failed">
        <source>This photo could not be opened.</source>
        <translation>This photo could not be opened.</translation>
    </message>
    <message id="edit_nothing_to_save">
        <source>There is no photo on screen to save yet.</source>
        <translation>There is no photo on screen to save yet.</translation>
    </message>
    <message id="edit_save_failed">
        <source>The photo could not be saved.</source>
        <translation>The photo could not be saved.</translation>
    </message>
</context>
</TS>
