#pragma once
// Integer tags on widgets, so that a screen can find a view it did not keep
// (the shimmer's cover is found again by its tag). In: a widget and a tag.
// Out: the first widget in a depth-first walk (the root first) carrying the
// tag, or nullptr.

class QWidget;

class ViewTag {
public:
    static void set(QWidget* view, int tag);
    static int of(const QWidget* view);  // 0 when untagged
    static QWidget* find(QWidget* root, int tag);
};
