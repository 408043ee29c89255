#pragma once
// quillmo-cli's two commands over one image or a folder of them:
//
//   erase --image IN --mask MASK --out OUT [--tool brush|lasso|rectangle]
//         [--brush-width N] [--mode auto|crop|whole]
//   hd    --image IN --rect X,Y,W,H --out OUT
//   both: [--force] [--quality N] [--format EXT]
//
// erase runs the app's selection bounds (MaskBounds), region worker and
// models; hd upscales the rectangle (image pixels) and draws it back, as HD
// does with a patch. With folders, IN and MASK are folders whose images pair
// up by base name and OUT is a folder (made when missing); a progress bar
// goes to standard error.
//
// Everything that can be checked before work starts is (missing or folder
// arguments, unpaired masks, unwritable formats, outputs that exist without
// --force, an output that is an input): one line on standard error and exit
// status 2, nothing written. A file that then fails (corrupt image, wrong
// mask aspect, empty mask, model failure) gets its own line, is skipped
// without a partial output, and the run ends with status 1.

#include <QStringList>

class CliTool {
public:
    static int run(const QStringList& arguments);
};
