#pragma once
// The about screen: the intro video playing in a loop in the left half,
// framed by the mask image, with a caption in the right half that follows
// the playback time. In: the video's URL (the bundled intro video unless
// given). A missing video leaves only the title, back button and background;
// a video that cannot be played leaves the mask over an empty area and no
// caption. The player lives exactly as long as the screen.

#include "platform/ui/ViewController.h"

#include <QMediaPlayer>
#include <QRectF>
#include <QUrl>

class QLabel;
class QMVideoView;
class QScrollArea;

class QMAboutVC : public ViewController {
    Q_OBJECT
public:
    explicit QMAboutVC(QWidget* parent = nullptr);
    explicit QMAboutVC(const QUrl& video, QWidget* parent = nullptr);
    ~QMAboutVC() override;

    // The caption key for `seconds` of playback.
    static const char* captionKey(double seconds);

    // Where things go in a view `w` by `h` points: the video (and mask) in
    // the video area's coordinates, the caption beside it, and the area's
    // height. A tablet in landscape gets a narrower video.
    struct Frames {
        QRectF video;
        QRectF caption;
        double areaHeight = 0;
    };
    static Frames framesFor(double w, double h, bool isPad);

    void updateIntroCaption(double seconds);
    void handlePlayEnd();
    void leftButtonTapped();

    QScrollArea* scrollView = nullptr;
    QWidget* containerView = nullptr;
    QWidget* videoBG = nullptr;
    QMVideoView* playerLayer = nullptr;
    QMediaPlayer* player = nullptr;
    QLabel* mask = nullptr;
    QLabel* videoIntroLabel = nullptr;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void statusChanged(QMediaPlayer::MediaStatus status);

    QUrl m_video;
    QSize m_maskSize;
};
