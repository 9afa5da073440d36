#pragma once

#include "common/widgets/check_button.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QPushButton;

// The options of DropListModel, with their usual values.
struct DropListModelOptions {
    int width = 140;
    int height = 35;
    QString label;
    QWidget *icon = nullptr;   // replaces the button's face
    QStringList translatedList;
    QWidget *subWidget = nullptr;
    QString valueSubWidget;
    bool showInvertSortCheckBox = false;
};

// The kit's dropdown of keys. It shows the selected key (or the first key when the
// selection is not among them; "هیچ آیتمی" when there are none); a chosen key shows at
// once and is reported. The open menu is driven by the arrows and Enter too. It can
// start its menu with the lists' shared invert-sort box.
class DropListModel : public QWidget {
    Q_OBJECT
public:
    using Options = DropListModelOptions;

    DropListModel(const QStringList &items, std::function<void(const QString &)> onChanged,
                  const QString &selectedValue, Options options = {}, QWidget *parent = nullptr);

    void setSelectedValue(const QString &value);
    void setItems(const QStringList &items, const QStringList &translated = {});
    // The key shown, or an empty text when there are no keys.
    QString currentValue() const;
    QString faceText() const;
    QPushButton *button() const { return m_button; }
    QMenu *menu() const { return m_menu; }
    CheckButton *invertSortBox() const { return m_invert; }

    // Chooses the entry of a key, as a click on it does.
    void choose(int index);
    void openMenu();

private:
    void rebuildMenu();
    void refreshFace();
    QStringList m_items;
    QString m_selected;
    std::function<void(const QString &)> m_onChanged;
    Options m_options;
    QPushButton *m_button;
    QMenu *m_menu;
    QPointer<CheckButton> m_invert;
};
