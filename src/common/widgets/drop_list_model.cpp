/*
 * Shows the current key on a button and offers the keys in a popup menu. rebuildMenu recreates the
 * entries from m_items and m_selected when either is set, and ends in refreshFace, so the mark in
 * the menu and the text on the button follow the same DropListLogic::currentIndex. A picked entry
 * goes through choose, which updates the button, queues a rebuild and then tells the caller.
 * setSelectedValue and setItems do not call onChanged.
 */
#include "common/widgets/drop_list_model.h"
#include "common/widgets/plain_texts.h"

#include "common/widgets/check_button.h"
#include "common/widgets/drop_list_logic.h"
#include "common/widgets/kit_style.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidgetAction>

DropListModel::DropListModel(const QStringList &items, std::function<void(const QString &)> onChanged,
                             const QString &selectedValue, Options options, QWidget *parent)
    : QWidget(parent), m_items(items), m_selected(selectedValue), m_onChanged(std::move(onChanged)),
      m_options(std::move(options))
{
    setLayoutDirection(Qt::RightToLeft);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (!m_options.label.isEmpty())
        row->addWidget(new QLabel(m_options.label, this));
    m_button = new QPushButton(this);
    m_button->setFixedSize(m_options.width, m_options.height);
    m_button->setCursor(Qt::PointingHandCursor);
    if (m_options.icon) {
        auto *inner = new QHBoxLayout(m_button);
        inner->setContentsMargins(0, 0, 0, 0);
        m_options.icon->setParent(m_button);
        // The icon lies over the button and would otherwise take the clicks meant for it.
        m_options.icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(m_options.icon, 0, Qt::AlignCenter);
        m_button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    } else {
        m_button->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #BDBDBD;border-radius:10px;background:#F5F5F5;"
                                               "text-align:right;padding:0 10px;}"));
    }
    row->addWidget(m_button);
    m_menu = new QMenu(this);
    m_menu->setLayoutDirection(Qt::RightToLeft);
    m_menu->setMinimumWidth(m_options.width);
    m_menu->setStyleSheet(QStringLiteral("QMenu{border-radius:10px;background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
                                         "stop:0 white, stop:1 #EEEEEE);color:#212121;font-size:13px;}"
                                         "QMenu::item{padding:6px 24px 6px 12px;border-radius:7px;}"
                                         "QMenu::item:selected{background:#E0E0E0;color:#212121;}"));
    connect(m_button, &QPushButton::clicked, this, &DropListModel::openMenu);
    connect(m_menu, &QMenu::aboutToHide, this, &DropListModel::refreshFace);
    // The sort direction is shared through the provider, so a change made elsewhere has to reach
    // the check button here too.
    if (m_options.showInvertSortCheckBox)
        connect(&AppProviders::value(), &ValueProvider::changed, this, [this] {
            if (m_invert)
                m_invert->setValue(AppProviders::value().invertSort());
        });
    // Comes last, since it fills m_menu and sets the text of m_button.
    rebuildMenu();
}

void DropListModel::setSelectedValue(const QString &value)
{
    m_selected = value;
    rebuildMenu();
}

// Keys and display texts are replaced together because they are paired by index. m_selected stays;
// if it is not among the new keys, the first one is shown.
void DropListModel::setItems(const QStringList &items, const QStringList &translated)
{
    m_items = items;
    m_options.translatedList = translated;
    rebuildMenu();
}

// Can differ from the value last set: with keys a and b and m_selected x, this returns a. Empty
// when there are no keys.
QString DropListModel::currentValue() const
{
    const int i = DropListLogic::currentIndex(m_items, m_selected);
    return i < 0 ? QString() : m_items.at(i);
}

QString DropListModel::faceText() const { return m_button->text(); }

void DropListModel::refreshFace()
{
    if (m_options.icon)
        return;
    const int i = DropListLogic::currentIndex(m_items, m_selected);
    const QString arrow = m_menu->isVisible() ? QStringLiteral("  ▴") : QStringLiteral("  ▾");
    if (i < 0) {
        m_button->setText(DropListLogic::emptyHint());
        m_button->setStyleSheet(m_button->styleSheet() + QStringLiteral("QPushButton{color:#9E9E9E;}"));
        return;
    }
    m_button->setText(PlainTexts::buttonText(DropListLogic::displayText(m_items, m_options.translatedList, i)) + arrow);
}

void DropListModel::rebuildMenu()
{
    // The entry widgets go with the menu's actions; the caller's widget riding in one of
    // them is taken back first, so it outlives them.
    if (m_options.subWidget && m_options.subWidget->parentWidget() != this) {
        m_options.subWidget->hide();
        m_options.subWidget->setParent(this);
    }
    // Deletes the old check button as well; the branch below points m_invert at a new one.
    m_menu->clear();
    if (m_options.showInvertSortCheckBox) {
        // Takes the first place in the menu, so key i sits at action i + 1; openMenu counts on
        // this.
        auto *action = new QWidgetAction(m_menu);
        m_invert = new CheckButton(QStringLiteral("معکوس کردن"), AppProviders::value().invertSort(),
                                   [](bool value) { AppProviders::value().setInvertSort(value); });
        action->setDefaultWidget(m_invert);
        m_menu->addAction(action);
    }
    const int current = DropListLogic::currentIndex(m_items, m_selected);
    for (int i = 0; i < m_items.size(); ++i) {
        const QString shown = DropListLogic::displayText(m_items, m_options.translatedList, i);
        if (!(m_options.subWidget && m_items.at(i) == m_options.valueSubWidget)) {
            // A plain entry: the menu's own arrows, Enter and typed letters reach it, and
            // the chosen key carries a mark.
            auto *action = m_menu->addAction(PlainTexts::buttonText(shown));
            action->setCheckable(true);
            action->setChecked(i == current);
            // The captured index fits m_items because setItems rebuilds the menu as soon as it
            // replaces the list.
            connect(action, &QAction::triggered, this, [this, i] { choose(i); });
            continue;
        }
        auto *action = new QWidgetAction(m_menu);
        auto *entry = new QPushButton;
        entry->setFlat(true);
        entry->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:7px;}"
                                            "QPushButton:hover{background:#E0E0E0;}"));
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(8, 4, 8, 4);
        auto *text = new QLabel(shown, entry);
        text->setWordWrap(true);
        // Caps wrapped text at about four lines: a line spacing of 16 gives 68 pixels.
        text->setMaximumHeight(4 * text->fontMetrics().lineSpacing() + 4);
        QString style = QStringLiteral("font-size:13px;");
        if (i == current)
            style += QStringLiteral("background:%1;color:white;border-radius:7px;padding:2px 6px;").arg(KitStyle::accent().name());
        text->setStyleSheet(style);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text, 1);
        m_options.subWidget->setParent(entry);
        row->addWidget(m_options.subWidget);
        m_options.subWidget->show();
        // A push button sizes itself by its own text and ignores the layout inside it, so the
        // height has to come from the row.
        entry->setMinimumHeight(row->sizeHint().height());
        action->setDefaultWidget(entry);
        // A mouse click lands on the button, while the menu's own activation, such as Enter,
        // triggers the action; both must lead to choose.
        connect(entry, &QPushButton::clicked, this, [this, i] { choose(i); });
        connect(action, &QAction::triggered, this, [this, i] { choose(i); });
        entry->setCursor(Qt::PointingHandCursor);
        m_menu->addAction(action);
    }
    refreshFace();
}

void DropListModel::openMenu()
{
    m_menu->popup(m_button->mapToGlobal(QPoint(0, m_button->height())));
    // Keyboard choice starts on the chosen key.
    const int current = DropListLogic::currentIndex(m_items, m_selected);
    // Skips the check box entry: with it shown, key 2 is action 3.
    const int offset = m_options.showInvertSortCheckBox ? 1 : 0;
    const auto actions = m_menu->actions();
    if (current >= 0 && current + offset < actions.size())
        m_menu->setActiveAction(actions.at(current + offset));
    // popup returns at once with the menu open, so the face now gets the upward arrow.
    refreshFace();
}

void DropListModel::choose(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // The face shows the choice at once; a caller that rebuilds with it changes nothing.
    // The menu is rebuilt later: the entry that was triggered is still in use now.
    m_selected = m_items.at(index);
    m_menu->hide();
    refreshFace();
    // Queued, so it runs after the signal that led to choose has returned; clearing the menu here
    // would delete that signal's sender.
    QMetaObject::invokeMethod(this, &DropListModel::rebuildMenu, Qt::QueuedConnection);
    // Called after m_selected has changed, so currentValue already gives the new key. Picking the
    // current key again is reported too.
    if (m_onChanged)
        m_onChanged(m_items.at(index));
}
