#pragma once

#include <QKeySequence>
#include <QString>

namespace scrivio::home_keys {

// The home screen's keys, one for each of its actions, the same on Windows and Linux. None is a
// key the text area edits with (Ctrl with a letter it uses, Ctrl+Shift+Z, the arrows, Delete) or
// one the platform keeps for itself; Escape is free there, the home screen being the first.
// History, find and save as take the keys every program gives them: Ctrl+H, Ctrl+F, Ctrl+S.
inline const QKeySequence kReadAloud{Qt::Key_F5};                        // read aloud / pause
inline const QKeySequence kReadFromCaret{Qt::SHIFT | Qt::Key_F5};        // or the selection
inline const QKeySequence kStop{Qt::Key_Escape};                         // while reading
inline const QKeySequence kRepeatScan{Qt::CTRL | Qt::SHIFT | Qt::Key_R}; // the last scan again
inline const QKeySequence kCopyAll{Qt::CTRL | Qt::SHIFT | Qt::Key_C};    // Ctrl+C copies the selection
inline const QKeySequence kClear{Qt::CTRL | Qt::SHIFT | Qt::Key_Delete}; // empties the text
inline const QKeySequence kExportTxt{Qt::CTRL | Qt::SHIFT | Qt::Key_T};
inline const QKeySequence kExportWord{Qt::CTRL | Qt::SHIFT | Qt::Key_W}; // RTF
inline const QKeySequence kExportPdf{Qt::CTRL | Qt::SHIFT | Qt::Key_P};
inline const QKeySequence kScanLanguage{Qt::CTRL | Qt::Key_L};
inline const QKeySequence kReadVoice{Qt::CTRL | Qt::SHIFT | Qt::Key_L};
inline const QKeySequence kHistory{Qt::CTRL | Qt::Key_H};
inline const QKeySequence kFind{Qt::CTRL | Qt::Key_F};
inline const QKeySequence kLookUp{Qt::CTRL | Qt::Key_D};
inline const QKeySequence kSaveAs{Qt::CTRL | Qt::Key_S};
inline const QKeySequence kFindNext{Qt::Key_F3};
inline const QKeySequence kFindPrevious{Qt::SHIFT | Qt::Key_F3};
// The text's size: Ctrl+plus (also Ctrl+= where plus needs Shift), Ctrl+minus, Ctrl+0.
inline const QKeySequence kZoomIn{Qt::CTRL | Qt::Key_Plus};
inline const QKeySequence kZoomInUnshifted{Qt::CTRL | Qt::Key_Equal};
inline const QKeySequence kZoomOut{Qt::CTRL | Qt::Key_Minus};
inline const QKeySequence kZoomReset{Qt::CTRL | Qt::Key_0};

// A key as the platform writes it: "Ctrl+Shift+R", "F5".
inline QString keyText(const QKeySequence &key)
{
    return key.toString(QKeySequence::NativeText);
}

// A control's name with its key, as its tooltip shows it: "Read aloud (F5)".
inline QString withKey(const QString &name, const QKeySequence &key)
{
    return name + QStringLiteral(" (") + keyText(key) + u')';
}

} // namespace scrivio::home_keys
