#pragma once
// A stack of screens under a navigation bar. push/pop slide the screens
// sideways; present/dismiss show another stack as a sheet over the window
// (dimmed backdrop, its own bar). Going back without a button: a drag from
// the left edge (mouse or touch), Alt+Left or the mouse back button; each
// first asks the gesture delegate's gestureRecognizerShouldBegin (without a
// delegate: only when there is something to pop). The root is never popped.
// Popped and dismissed screens are deleted once their transition ends.

#include <QPointer>
#include <QWidget>

#include <functional>

class NavigationBar;
class NavigationController;
class QAbstractAnimation;
class ViewController;

// The one question the stack asks before going back without a button.
class NavigationGestureDelegate {
public:
    virtual ~NavigationGestureDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(NavigationController* navigationController) = 0;
};

class NavigationController : public QWidget {
    Q_OBJECT
public:
    explicit NavigationController(ViewController* root, QWidget* parent = nullptr);
    ~NavigationController() override;

    QList<ViewController*> viewControllers() const;
    ViewController* topViewController() const;
    NavigationBar* navigationBar() const { return m_bar; }
    void setNavigationBarHidden(bool hidden);

    void pushViewController(ViewController* controller, bool animated);
    // Pops the top screen (deleted after the transition); nullptr at the root.
    ViewController* popViewController(bool animated);

    // `controller` is a navigation stack or a screen (wrapped in a new stack).
    void present(QWidget* controller, bool animated, std::function<void()> completion = {});
    // Dismisses the stack this one presented, or else this stack's own sheet.
    void dismiss(bool animated, std::function<void()> completion = {});
    NavigationController* presentedController() const { return m_presented; }
    NavigationController* presentingController() const { return m_presenting; }
    static NavigationController* presentOver(QWidget* anchor, QWidget* controller, bool animated,
                                             std::function<void()> completion = {});

    // Not owned; the delegate must outlive the stack or be reset first.
    void setGestureDelegate(NavigationGestureDelegate* delegate) { m_delegate = delegate; }
    NavigationGestureDelegate* gestureDelegate() const { return m_delegate; }

    bool isTransitioning() const;
    bool isSwipeActive() const { return m_swipe.active; }

    // Width of the strip along the left edge where a back drag may start.
    static constexpr int kEdgeWidth = 24;
    // Slide duration in ms; 0 makes every transition immediate.
    static void setTransitionDuration(int ms);
    static int transitionDuration();

signals:
    void didShowViewController(ViewController* controller);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Swipe {
        bool tracking = false;   // pressed in the edge strip
        bool active = false;     // the drag is moving the screens
        QPointF start;           // global position of the press
        QPointer<QWidget> grabber;
    };

    bool shouldBeginBack();
    bool isFrontMost() const;
    bool ownsEvent(QObject* watched) const;
    void layoutStack();
    void finishTransition(ViewController* shown, ViewController* hidden, bool deleteHidden, bool animated);
    void onPress(const QPointF& global);
    bool onMove(const QPointF& global);
    bool onRelease(const QPointF& global);
    void endSwipe(bool complete);
    void runSlide(ViewController* moving, int movingFrom, int movingTo, ViewController* under, int underFrom,
                  int underTo, bool animated, std::function<void()> done);

    NavigationBar* m_bar;
    QWidget* m_content;
    QList<ViewController*> m_stack;
    QPointer<QAbstractAnimation> m_animation;
    NavigationGestureDelegate* m_delegate = nullptr;
    Swipe m_swipe;
    bool m_barHidden = false;
    bool m_cancellingPress = false;
    bool m_appearedOnce = false;

    QPointer<NavigationController> m_presented;
    QPointer<NavigationController> m_presenting;
    QPointer<QWidget> m_sheet;  // the sheet host when this stack is presented
};
