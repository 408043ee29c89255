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
</context>
</TS>
