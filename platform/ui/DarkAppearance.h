#pragma once
// The app is drawn dark whatever the desktop theme: the Fusion style with a
// dark palette, applied to the whole application (windows, sheets and
// dialogs alike). Call once after the QApplication exists.

class QPalette;

class DarkAppearance {
public:
    static void apply();
    static QPalette palette();
};
