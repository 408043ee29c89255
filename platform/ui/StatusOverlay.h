#pragma once
// The status overlay: a translucent panel centred over the key window with a
// spinner and text (progress) or a mark and text (success, error, info).
// Success, error and info hide themselves after max(minimum display time,
// a reading time for the text); progress stays until replaced or dismissed.
// Whatever the kind, a panel is kept on screen at least the minimum display
// time (2.0 s unless set): an early dismiss() is deferred, never dropped.
// Touches pass through to the screen below. Main thread only. The clock can
// be replaced so that tests check the scheduled hide without sleeping.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

class StatusOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Kind { none, progress, success, error, info };

    static StatusOverlay* shared();

    void setMinimumDisplayTime(double seconds);
    double minimumDisplayTime() const { return m_minimumMs / 1000.0; }

    void showProgress(const QString& text);
    void showSuccess(const QString& text);
    void showError(const QString& text);
    void showInfo(const QString& text);
    void dismiss();

    Kind kind() const { return m_kind; }
    QString text() const { return m_text; }
    // Milliseconds until the pending hide, or -1 when none is scheduled.
    int scheduledHideMs() const;

    using Clock = std::function<qint64()>;
    void setClock(Clock clock);

    // The panel's host: the key window at the time of showing (or `host`).
    void setHost(QWidget* host);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit StatusOverlay(QWidget* parent = nullptr);
    void showKind(Kind kind, const QString& text);
    void scheduleHide(qint64 ms);
    void hideNow();
    qint64 now() const;

    Kind m_kind = Kind::none;
    QString m_text;
    qint64 m_minimumMs = 2000;
    qint64 m_shownAt = 0;
    QTimer m_hideTimer;
    QVariantAnimation* m_spin;
    Clock m_clock;
    QPointer<QWidget> m_fixedHost;
};
