#pragma once

// Texts a person typed, or that came from a file or a peer (a name, a description, a
// note), are shown as they are everywhere: "<b>bold</b>" reads "<b>bold</b>", never bold.
// Qt reads a label's or a tooltip's text as markup when it looks like some; this rule
// turns that off for the whole program at one place:
// - a label left at Qt::AutoText shows plain text (a label that draws markup of its own
//   says Qt::RichText, and escapes what was typed in it with toHtmlEscaped());
// - a widget's tooltip, and a list's tooltip of a row, show their text as it is.

class QApplication;
class QString;

namespace PlainTexts {

// Puts the rule on the application; once is enough, more calls change nothing.
void install(QApplication &app);

// The markup that makes a tooltip show `text` as it is.
QString tooltipMarkup(const QString &text);

// A typed text as a button, a chip, an action, a menu entry or a tab shows it as it is:
// Qt reads '&' there as the mark of a shortcut letter ("Tea &amp; Cake" would show
// "Tea amp; Cake" with its "a" underlined), so every '&' is doubled. The button's own
// text() then holds the doubled form; its accessible name and what it draws are the
// typed text.
QString buttonText(const QString &typed);

} // namespace PlainTexts
