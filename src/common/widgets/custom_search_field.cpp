/*
 * Puts a text field between a clear button and a scan button and reports new texts to the owner.
 * Typing is reported through textEdited, which Qt does not emit for changes made by the program,
 * so the clear button and takeScan() call m_onChanged themselves. textChanged comes with both
 * kinds of change and drives the icons. The scanner is one function shared by all the fields.
 */
#include "common/widgets/custom_search_field.h"

#include "common/widgets/custom_icon_button.h"
#include "common/widgets/first_tap_select.h"
#include "common/widgets/kit_style.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>

namespace {
// One scanner for the whole program, built on first use and returned by reference so that
// setScanner() can replace it.
CustomSearchField::Scanner &scanner()
{
    static CustomSearchField::Scanner fn;
    return fn;
}
} // namespace

void CustomSearchField::setScanner(Scanner fn) { scanner() = std::move(fn); }

CustomSearchField::Scanner CustomSearchField::currentScanner() { return scanner(); }

CustomSearchField::CustomSearchField(std::function<void(const QString &)> onChanged, QWidget *parent)
    : QWidget(parent), m_onChanged(std::move(onChanged))
{
    setLayoutDirection(Qt::RightToLeft);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // m_edit is assigned only further down; the lambda reads it at the click, when it exists.
    m_clear = new CustomIconButton([this] {
        m_edit->clear();
        if (m_onChanged)
            m_onChanged(QString());
    }, QStringLiteral("close"), {.label = QStringLiteral("پاک کردن"), .color = Qt::white, .size = 16}, this);
    row->addWidget(m_clear);
    m_edit = new QLineEdit(this);
    m_edit->setFixedHeight(38);
    m_edit->setPlaceholderText(QStringLiteral("جستجو کالا..."));
    m_edit->setStyleSheet(QStringLiteral("QLineEdit{background:rgba(255,255,255,56);border:1px solid rgba(255,255,255,60);"
                                         "border-radius:10px;color:white;font-size:13px;padding:0 8px;}"));
    new FirstTapSelect(m_edit);
    m_searchIcon = m_edit->addAction(KitStyle::icon(QStringLiteral("search"), QColor(0xE0, 0xE0, 0xE0), 18),
                                     QLineEdit::LeadingPosition);
    row->addWidget(m_edit, 1);
    m_scan = new CustomIconButton([this] {
        // The scanner is looked up at each press, so one set after this field was built still
        // works.
        if (!scanner())
            return;
        // The answer may come after the field has been destroyed. The QPointer is null by then and
        // the code is dropped, where a captured this would dangle.
        QPointer<CustomSearchField> self(this);
        scanner()(this, [self](const std::optional<QString> &code) {
            if (self)
                self->takeScan(code);
        });
    }, QStringLiteral("barcode"), {.label = QStringLiteral("اسکن بارکد"), .color = KitStyle::tealAccent(), .size = 25}, this);
    row->addWidget(m_scan);
    // Listening to textChanged here instead would report a cleared or scanned text twice.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_onChanged)
            m_onChanged(text);
    });
    connect(m_edit, &QLineEdit::textChanged, this, &CustomSearchField::refreshStart);
    refreshStart();
}

QString CustomSearchField::text() const { return m_edit->text(); }
QWidget *CustomSearchField::clearButton() const { return m_clear; }

void CustomSearchField::takeScan(const std::optional<QString> &code)
{
    // No code means the scan was cancelled: the text stays and nothing is reported. A code that is
    // present but empty is still taken, and empties the field.
    if (!code)
        return;
    m_edit->setText(*code);
    if (m_onChanged)
        m_onChanged(*code);
}

void CustomSearchField::refreshStart()
{
    const bool hasText = !m_edit->text().isEmpty();
    m_clear->setVisible(hasText);
    m_searchIcon->setVisible(!hasText);
}
