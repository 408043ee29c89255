#pragma once
// One screen: a widget with the life-cycle hooks the screens are written
// against (viewDidLoad once before first display, viewDidAppear after it is
// on screen, viewDidLayoutSubviews after each resize), a navigation item and
// the navigation stack it sits on. Screens are built in code in viewDidLoad.

#include <QPointer>
#include <QWidget>

#include <functional>

class NavigationController;
class NavigationItem;

class ViewController : public QWidget {
    Q_OBJECT
public:
    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    NavigationItem* navigationItem() const { return m_navigationItem; }
    // The stack this screen is on, or nullptr.
    NavigationController* navigationController() const;

    bool isViewLoaded() const { return m_loaded; }
    void loadViewIfNeeded();

    // Presents `controller` (a screen, or a whole navigation stack) as a sheet
    // over this screen's window; a screen gets a stack of its own.
    void present(QWidget* controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this screen presented, or else the sheet it is in.
    void dismiss(bool animated, std::function<void()> completion = {});

    // The first screen at or above `view` in its parent chain, or nullptr.
    static ViewController* controllerOf(QWidget* view);

    // Called by the navigation stack; screens override the protected hooks.
    void notifyWillAppear(bool animated);
    void notifyDidAppear(bool animated);
    void notifyDidDisappear(bool animated);

protected:
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidLayoutSubviews() {}

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    NavigationItem* m_navigationItem;
    bool m_loaded = false;
    bool m_appeared = false;
};
