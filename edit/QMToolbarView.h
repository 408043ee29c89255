#pragma once
// The edit screen's bottom strip: the three selection tools (1 brush, 2 lasso,
// 3 rectangle), the brush-size slider with its value bubble, the compare
// button (held for at least 0.2 s shows the unedited photo) and the HD button.
// It knows nothing of the edit session: it reports through the callbacks
// below, which the edit screen assigns (an unset one is skipped), and the
// edit screen shows or hides compareBtn and hdBtn.
//
// While an erase or HD run is in progress a tool tap changes nothing and
// shows a busy alert over the screen the toolbar sits in (none without one).
// The tools sit at the bottom with the slider above them while the brush is
// chosen, and slide to just below the middle (slider hidden) for the others.
// The value bubble shows the current size above the thumb while the slider is
// held, from the press on. A compare press that is cut short (the button is
// hidden or disabled mid-press) still reports its end, so the edited photo
// never stays hidden.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class BubbleView;
class QMSlider;
class QTimer;
class QToolButton;
class QVariantAnimation;

class QMToolbarView : public QWidget {
    Q_OBJECT
public:
    enum class StackLayout { brush, centred };

    static constexpr int kLayoutAnimationMs = 300;
    static constexpr int kComparePressMs = 200;

    explicit QMToolbarView(QWidget* parent = nullptr);
    ~QMToolbarView() override;

    // A tool was chosen: 1 brush, 2 lasso, 3 rectangle.
    std::function<void(int)> buttonTapped;
    // The brush size changed: a whole number from 10 to 100.
    std::function<void(int)> sliderValueM;
    // The slider was pressed (false) or let go (true): the bubble's new
    // hidden state.
    std::function<void(bool)> sliderBegin;
    // The compare press began (true) or ended (false).
    std::function<void(bool)> compareBegin;
    std::function<void()> hdBegin;

    // Brush, lasso, rectangle; a button's tag is its index + 1.
    const QList<QToolButton*>& buttons() const { return m_buttons; }
    QMSlider* slider() const { return m_slider; }
    QToolButton* compareBtn() const { return m_compareBtn; }
    QToolButton* hdBtn() const { return m_hdBtn; }
    QWidget* stackView() const { return m_stackView; }
    BubbleView* bubbleView() const { return m_bubbleView; }

    int selectedTag() const { return m_selectedTag; }
    StackLayout stackLayout() const { return m_stackLayout; }
    // Where the tools go in `layout` for the toolbar's current size.
    QRect stackRect(StackLayout layout) const;

    // The brush size for a slider value: value x 100 in single precision,
    // truncated (0.999 gives 99).
    static int brushSize(double sliderValue);

    // The slider thumb: a disc of `fill` inside a ring of `ring`, `diameter`
    // and `lineWidth` in points, drawn at `scale`; side diameter + 2 x
    // lineWidth points, transparent around the ring.
    static QImage ringAndDiscImage(const QColor& fill, const QColor& ring, double diameter, double lineWidth,
                                   double scale);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolButtons();
    void buildSlider();
    void toolTapped(QToolButton* button);
    void sliderChanged();
    void sliderDown();
    void sliderUp();
    void placeBubble();
    void endComparePress();
    void showBusyAlert();
    void moveStack(StackLayout layout, bool animated);
    void layoutChildren();
    void placeAroundStack(const QRect& stack);

    QList<QToolButton*> m_buttons;
    QWidget* m_stackView;
    QMSlider* m_slider;
    BubbleView* m_bubbleView;
    QToolButton* m_compareBtn;
    QToolButton* m_hdBtn;
    QTimer* m_comparePress;
    QPointer<QVariantAnimation> m_stackAnimation;

    int m_selectedTag = 1;
    StackLayout m_stackLayout = StackLayout::brush;
    bool m_comparing = false;
};
