<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="app_name">
        <source>Quillmo</source>
        <translation>Quillmo</translation>
    </message>
    <message id="about_title">
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message id="about_5star">
        <source>Rate Quillmo</source>
        <translation>给 Quillmo 评分</translation>
    </message>
    <message id="about_feedback">
        <source>Send Feedback</source>
        <translation>意见反馈</translation>
    </message>
    <message id="setting_title">
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message id="navi_cancel">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="album_list_title">
        <source>Albums</source>
        <translation>相簿</translation>
    </message>
    <message id="top_loading_text">
        <source>Loading…</source>
        <translation>加载中…</translation>
    </message>
    <message id="tool_brush">
        <source>Brush</source>
        <translation>画笔</translation>
    </message>
    <message id="tool_lasso">
        <source>Lasso</source>
        <translation>套索</translation>
    </message>
    <message id="tool_rec">
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message id="message">
        <source>Please wait</source>
        <translation>请稍候</translation>
    </message>
    <message id="imgprocessing">
        <source>A photo is being processed. You can change the tool when it is done.</source>
        <translation>正在处理照片，完成后即可切换工具。</translation>
    </message>
    <message id="iknow">
        <source>Got it</source>
        <translation>知道了</translation>
    </message>
    <message id="message_title">
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message id="ok">
        <source>OK</source>
        <translation>好的</translation>
    </message>
    <message id="hdmsg">
        <source>HD sharpens the area you erased last. It may take a few seconds.</source>
        <translation>HD 会让最近一次消除的区域更清晰，可能需要几秒钟。</translation>
    </message>
    <message id="hddone">
        <source>Start HD</source>
        <translation>开始</translation>
    </message>
    <message id="nocrop">
        <source>Erase something first, then HD can sharpen it.</source>
        <translation>请先消除一处内容，再使用 HD 让它更清晰。</translation>
    </message>
    <message id="saving">
        <source>Saving…</source>
        <translation>正在保存…</translation>
    </message>
    <message id="imgsaved">
        <source>Saved to your photos</source>
        <translation>已保存到相册</translation>
    </message>
    <message id="authview_photo">
        <source>Allow Photo Access</source>
        <translation>允许访问照片</translation>
    </message>
    <message id="authview_des">
        <source>Quillmo needs access to your photos to open and edit them. Your originals are never changed; edits are saved as new photos.</source>
        <translation>Quillmo 需要访问你的照片才能打开和编辑。原图不会被更改，编辑结果会另存为新照片。</translation>
    </message>
    <message id="authview_close">
        <source>Later</source>
        <translation>稍后</translation>
    </message>
    <message id="authview_photo_done">
        <source>Access Allowed</source>
        <translation>已允许访问</translation>
    </message>
    <message id="PermitAllSetting">
        <source>Allow All Photos</source>
        <translation>允许访问所有照片</translation>
    </message>
    <message id="SelectPhotoPermit">
        <source>Select Photos</source>
        <translation>选择照片</translation>
    </message>
    <message id="PhotoAuthStatusInfoBtn">
        <source>Why?</source>
        <translation>为什么？</translation>
    </message>
    <message id="PhotoAuthStatusLimitedShort">
        <source>Quillmo can see only the photos you selected.</source>
        <translation>Quillmo 只能看到你选择的照片。</translation>
    </message>
    <message id="PhotoAuthStatusUn">
        <source>Quillmo cannot see your photos.</source>
        <translation>Quillmo 无法访问你的照片。</translation>
    </message>
    <message id="PermitCloseAndContinue">
        <source>Close and Continue</source>
        <translation>关闭并继续</translation>
    </message>
    <message id="PhotoAuthStatusLimited">
        <source>You allowed Quillmo to see only some of your photos. To edit other photos, select more photos or allow access to all photos in the access settings.</source>
        <translation>你只允许 Quillmo 访问部分照片。如需编辑其他照片，请选择更多照片，或在访问设置中允许访问所有照片。</translation>
    </message>
    <message id="videointro1">
        <source>Open any photo from your library.</source>
        <translation>从相册中打开任意一张照片。</translation>
    </message>
    <message id="videointro2">
        <source>Brush over what you want to remove.</source>
        <translation>用画笔涂抹想要去除的内容。</translation>
    </message>
    <message id="videointro3">
        <source>It disappears in a moment.</source>
        <translation>片刻之间，它就消失了。</translation>
    </message>
    <message id="videointro4">
        <source>Circle larger objects with the lasso.</source>
        <translation>用套索圈出较大的物体。</translation>
    </message>
    <message id="videointro5">
        <source>Or drag a rectangle over them.</source>
        <translation>或者拖出一个矩形框住它们。</translation>
    </message>
    <message id="videointro6">
        <source>Tap HD to sharpen, then save a new copy.</source>
        <translation>轻点 HD 让细节更清晰，然后另存为新照片。</translation>
    </message>
    <message id="setting_notices">
        <source>Third-Party Notices</source>
        <translation>第三方声明</translation>
    </message>
    <message id="photos_access_prompt_title">
        <source>Photo access</source>
        <translation>照片访问</translation>
    </message>
    <message id="photos_access_prompt_message">
        <source>Quillmo would like to access the photos in %1. It reads them to show and edit them, and saves edited copies beside them; originals are never changed.</source>
        <translation>Quillmo 想要访问 %1 中的照片。它会读取照片以显示和编辑，并将编辑后的副本保存在旁边；原始照片永远不会被修改。</translation>
    </message>
    <message id="photos_access_allow_all">
        <source>Allow access to all photos</source>
        <translation>允许访问所有照片</translation>
    </message>
    <message id="photos_access_select">
        <source>Select photos…</source>
        <translation>选择照片…</translation>
    </message>
    <message id="photos_access_deny">
        <source>Don't allow</source>
        <translation>不允许</translation>
    </message>
    <message id="photos_picker_title">
        <source>Select photos</source>
        <translation>选择照片</translation>
    </message>
    <message id="photos_album_recents">
        <source>Recents</source>
        <translation>最近项目</translation>
    </message>
    <message id="photos_album_screenshots">
        <source>Screenshots</source>
        <translation>截屏</translation>
    </message>
    <message id="photos_album_hidden">
        <source>Hidden</source>
        <translation>已隐藏</translation>
    </message>
    <message id="photos_album_recently_deleted">
        <source>Recently Deleted</source>
        <translation>最近删除</translation>
    </message>
    <message id="photos_error_access_denied">
        <source>Quillmo is not allowed to add photos to your library. Allow photo access in Settings.</source>
        <translation>Quillmo 无权向您的照片库添加照片。请在设置中允许访问照片。</translation>
    </message>
    <message id="photos_error_no_image_data">
        <source>There is no image to save.</source>
        <translation>没有可保存的图像。</translation>
    </message>
    <message id="photos_error_folder_not_writable">
        <source>Could not save the photo: the folder %1 cannot be written (%2).</source>
        <translation>无法保存照片：文件夹 %1 无法写入（%2）。</translation>
    </message>
    <message id="photos_error_write_failed">
        <source>Could not save the photo: %1</source>
        <translation>无法保存照片：%1</translation>
    </message>
    <message id="photos_error_no_access_to_photo">
        <source>Quillmo has no access to this photo.</source>
        <translation>Quillmo 无权访问此照片。</translation>
    </message>
    <message id="album_default_name">
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message id="library_missing_title">
        <source>The photo folder can’t be opened</source>
        <translation>无法打开照片文件夹</translation>
    </message>
    <message id="library_missing_detail">
        <source>“%1” is missing, or Quillmo is not allowed to read it. Choose another folder to see your photos.</source>
        <translation>“%1”不存在，或 Quillmo 无权读取它。请选择其他文件夹以查看您的照片。</translation>
    </message>
    <message id="library_choose_folder">
        <source>Choose Folder…</source>
        <translation>选择文件夹…</translation>
    </message>
    <message id="library_choose_folder_title">
        <source>Choose a Photo Folder</source>
        <translation>选择照片文件夹</translation>
    </message>
    <message id="library_access_needed">
        <source>Quillmo needs access to your photos</source>
        <translation>Quillmo 需要访问您的照片</translation>
    </message>
    <message id="library_access_detail">
        <source>Allow access to the photos in “%1” to open and edit them.</source>
        <translation>允许访问“%1”中的照片，以便打开和编辑它们。</translation>
    </message>
    <message id="library_allow_access">
        <source>Allow Access…</source>
        <translation>允许访问…</translation>
    </message>
    <message id="library_empty_title">
        <source>No photos here yet</source>
        <translation>这里还没有照片</translation>
    </message>
    <message id="library_empty_detail">
        <source>Add photos to “%1”, or choose another folder.</source>
        <translation>请向“%1”添加照片，或选择其他文件夹。</translation>
    </message>
    <message id="review_title">
        <source>Enjoying Quillmo?</source>
        <translation>喜欢 Quillmo 吗？</translation>
    </message>
    <message id="review_message">
        <source>If Quillmo helped you, would you rate it? It only takes a moment and helps others find it.</source>
        <translation>如果 Quillmo 对您有帮助，能否为它评分？只需片刻，还能帮助更多人发现它。</translation>
    </message>
    <message id="review_later">
        <source>Not Now</source>
        <translation>以后再说</translation>
    </message>
    <message id="edit_open_failed">
        <source>This photo could not be opened.</source>
        <translation>无法打开这张照片。</translation>
    </message>
    <message id="edit_nothing_to_save">
        <source>There is no photo on screen to save yet.</source>
        <translation>屏幕上还没有可保存的照片。</translation>
    </message>
    <message id="edit_save_failed">
        <source>The photo could not be saved.</source>
        <translation>无法保存照片。</translation>
    </message>
</context>
</TS>
