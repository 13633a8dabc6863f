#pragma once
// A long text goes into the editor in slices. The editor's document spends a few microseconds on each
// paragraph, so a text of a million lines would hold the window for seconds; instead the first slice
// goes in at once, so that the text shows right away, and the rest follows slice by slice whenever the
// window is idle, with the busy cursor up. Slices end at paragraph breaks, so the document is the one
// that the whole text at once would give.
//
// The user never meets a part of the text where the whole one counts: a key (but Esc, which asks to
// close the window), an input method, a click or a context menu in the editor, or a drop on it, first
// puts in the rest at once (with the wait cursor); the wheel and the scroll bar only look, so they go
// on at once. Reading the text back first
// puts in the rest too. While slices go in, the editor raises no text-changed event and keeps no undo
// step: a text put in is no edit of the user's.
class QPlainTextEdit;
class QString;

// Replaces the editor's text with text; a rest still to come of an earlier text is dropped.
void fillEditor(QPlainTextEdit* editor, QString text);
// Puts in the rest of the text at once; nothing when the editor holds all of it.
void finishFillingEditor(QPlainTextEdit* editor);
// True while part of the editor's text is still to come.
bool editorFilling(const QPlainTextEdit* editor);
