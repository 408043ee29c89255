/*
 * Plays a looping video with captions that follow its time. viewDidLoad() creates the widgets and
 * the player, viewDidLayoutSubviews() places them through framesFor() and reveals the video area,
 * and from then on the player's signals drive the screen: loaded media starts playback and
 * position changes pick the caption. Without a video URL, player, playerLayer and mask stay null,
 * and the layout code uses the null player as its sign to skip them.
 */
#include "shell/QMAboutVC.h"

#include "engine/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "shell/QMResources.h"
#include "shell/QMVideoView.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVideoSink>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAspect = 2.17;  // the mask's height over its width
constexpr int kAreaTop = 60;
constexpr int kInitialAreaHeight = 400;

// Position and size are rounded separately, so the size in pixels does not depend on where the
// rectangle lies.
QRect pixelRect(const QRectF& r)
{
    return QRect(int(std::lround(r.x())), int(std::lround(r.y())), int(std::lround(r.width())),
                 int(std::lround(r.height())));
}

}  // namespace

QMAboutVC::QMAboutVC(QWidget* parent)
    : QMAboutVC(QMResources::urlForResource(QStringLiteral("intro_video"), QStringLiteral("mp4")), parent)
{
}

QMAboutVC::QMAboutVC(const QUrl& video, QWidget* parent)
    : ViewController(parent)
    , m_video(video)
{
}

QMAboutVC::~QMAboutVC()
{
    // Stop before the sink goes, so no frame arrives at a half-destroyed view.
    if (player)
        player->stop();
}

// Each range includes its start and excludes its end, so 5.0 gives videointro2 and 13.0 gives
// videointro4. Negative times and everything from 24 seconds on fall through to videointro6.
const char* QMAboutVC::captionKey(double t)
{
    if (t >= 0 && t < 5)
        return "videointro1";
    if (t >= 5 && t < 10)
        return "videointro2";
    if (t >= 10 && t < 13)
        return "videointro3";
    if (t >= 13 && t < 20)
        return "videointro4";
    if (t >= 20 && t < 24)
        return "videointro5";
    return "videointro6";
}

// The video width c is half the view less 40, or a sixth of the view for a pad in landscape, and
// is held at 0 or more. For a 390 by 844 phone, c = 195 - 40 = 155, the video starts at x = (195 -
// 155) / 2 = 20 and is 155 * 2.17 = 336.35 high, and the caption is 195 - 15 = 180 wide.
QMAboutVC::Frames QMAboutVC::framesFor(double w, double h, bool isPad)
{
    double c = w * 0.5 - 40;
    if (isPad && w > h)
        c = w / 6;
    c = std::max(0.0, c);
    Frames f;
    f.video = QRectF((w * 0.5 - c) * 0.5, 0, c, c * kAspect);
    f.caption = QRectF(w * 0.5, f.video.y(), std::max(0.0, w * 0.5 - 15), f.video.height());
    f.areaHeight = c * kAspect;
    return f;
}

void QMAboutVC::viewDidLoad()
{
    const QColor bg = QMResources::color(QStringLiteral("premiumbg")).value_or(QColor(Qt::black));
    QPalette p = palette();
    p.setColor(QPalette::Window, bg);
    setPalette(p);
    navigationItem()->setTitle(QMResources::localizedString("about_title"));
    auto* back = NavigationItem::makeButton(QMResources::image(QStringLiteral("navi_back")));
    connect(back, &QToolButton::clicked, this, &QMAboutVC::leftButtonTapped);
    navigationItem()->setLeftItem(back);

    scrollView = new QScrollArea(this);
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With this off the container keeps the size given to it in code, so each layout pass has to
    // resize it for the scroll range to follow.
    scrollView->setWidgetResizable(false);
    scrollView->viewport()->setAutoFillBackground(false);
    containerView = new QWidget;
    containerView->resize(std::max(1, width()), kAreaTop + kInitialAreaHeight);
    scrollView->setWidget(containerView);
    scrollView->setGeometry(rect());

    videoBG = new QWidget(containerView);
    videoBG->setGeometry(0, kAreaTop, containerView->width(), kInitialAreaHeight);

    videoIntroLabel = new QLabel(videoBG);
    videoIntroLabel->setWordWrap(true);
    videoIntroLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f = videoIntroLabel->font();
    f.setPixelSize(18);
    f.setBold(true);
    videoIntroLabel->setFont(f);
    QPalette lp = videoIntroLabel->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    videoIntroLabel->setPalette(lp);

    if (m_video.isEmpty()) {
        qmLog(QStringLiteral("Intro video not found."));
        videoBG->hide();
        return;
    }

    playerLayer = new QMVideoView(videoBG);
    const double w = width();
    // A provisional size; the first layout pass replaces it with the rectangle from framesFor().
    playerLayer->setGeometry(pixelRect(QRectF(0, 0, w * 0.5, w * 0.5 * kAspect)));
    player = new QMediaPlayer(this);
    player->setVideoOutput(playerLayer->videoSink());
    player->setLoops(QMediaPlayer::Infinite);
    connect(player, &QMediaPlayer::mediaStatusChanged, this, &QMAboutVC::statusChanged);
    // Positions arrive in milliseconds while captionKey() works in seconds: 5200 becomes 5.2 and
    // selects videointro2.
    connect(player, &QMediaPlayer::positionChanged, this,
            [this](qint64 ms) {
                // A video that failed keeps its caption empty.
                if (player->error() == QMediaPlayer::NoError && player->mediaStatus() != QMediaPlayer::InvalidMedia)
                    updateIntroCaption(double(ms) / 1000.0);
            });
    connect(player, &QMediaPlayer::errorOccurred, this, [](QMediaPlayer::Error, const QString& message) {
        qmLog(QStringLiteral("Intro video cannot be played: ") + message);
    });

    mask = new QLabel(videoBG);
    mask->setScaledContents(true);
    // The two raise() calls fix the stacking order from bottom to top as video, mask, caption.
    mask->raise();
    videoIntroLabel->raise();
    // Stays hidden until viewDidLayoutSubviews() has given the area its real geometry.
    videoBG->hide();

    // Set last, once the output and the handlers are in place, so that no status change or error
    // raised by loading is missed.
    player->setSource(m_video);
}

void QMAboutVC::viewDidLayoutSubviews()
{
    // Null until viewDidLoad() has run, so a layout pass before that has nothing to place.
    if (!scrollView)
        return;
    scrollView->setGeometry(rect());
    if (!player)
        return;
    const Frames f = framesFor(width(), height(), Screen::idiom() == Screen::Idiom::pad);
    const QRect video = pixelRect(f.video);
    playerLayer->setGeometry(video);
    mask->setGeometry(video);
    // The mask is rendered again only when its size changes, not on every layout pass. m_maskSize
    // starts as an invalid QSize, so the first pass does render it.
    if (video.size() != m_maskSize) {
        m_maskSize = video.size();
        mask->setPixmap(QMResources::pixmap(QStringLiteral("videomask"), QSizeF(video.size()), devicePixelRatioF()));
    }
    videoIntroLabel->setGeometry(pixelRect(f.caption));
    const int areaHeight = int(std::lround(f.areaHeight));
    containerView->resize(width(), kAreaTop + areaHeight);
    videoBG->setGeometry(0, kAreaTop, width(), areaHeight);
    videoBG->show();
}

void QMAboutVC::updateIntroCaption(double seconds)
{
    if (videoIntroLabel)
        videoIntroLabel->setText(QMResources::localizedString(captionKey(seconds)));
}

void QMAboutVC::handlePlayEnd()
{
    if (!player)
        return;
    player->setPosition(0);
    player->play();
}

void QMAboutVC::leftButtonTapped()
{
    if (NavigationController* nav = navigationController())
        nav->popViewController(true);
}

void QMAboutVC::statusChanged(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
        // Keeps a repeated LoadedMedia status from calling play() on a player that is already
        // running.
        if (player->playbackState() != QMediaPlayer::PlayingState)
            player->play();
        break;
    case QMediaPlayer::EndOfMedia:
        // Looping is the player's job; a back end that ignores it ends here.
        handlePlayEnd();
        break;
    case QMediaPlayer::InvalidMedia:
        qmLog(QStringLiteral("Intro video cannot be played."));
        break;
    default:
        break;
    }
}
