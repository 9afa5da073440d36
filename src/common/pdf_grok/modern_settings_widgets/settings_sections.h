#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The containers of the settings pages: a fixed titled card and a collapsible one. Both
// only show what they are given; the page owns which section is open.

// A white rounded card: an icon tile and a bold title, then the children, full width.
class SettingsSectionCard : public QFrame {
    Q_OBJECT
public:
    SettingsSectionCard(const QString &icon, const QString &title, const QColor &iconColor,
                        QWidget *parent = nullptr);
    void addChild(QWidget *child);
    QVBoxLayout *body() const { return body_; }
    QString title() const;

private:
    QLabel *title_;
    QVBoxLayout *body_;
};

// A card whose header (icon tile, title, the summary while closed, an arrow) is one tap
// target (mouse, Enter or Space) that calls `onToggle`; the body shows while expanded.
class SettingsAccordionSection : public QFrame {
    Q_OBJECT
public:
    SettingsAccordionSection(const QString &icon, const QString &title, const QColor &iconColor,
                             std::function<void()> onToggle, QWidget *parent = nullptr);
    void addChild(QWidget *child);
    QVBoxLayout *body() const { return bodyLayout_; }

    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    void setSummary(const std::optional<QString> &summary);
    // The summary line as shown (empty while expanded or without one).
    QString shownSummary() const;
    QString title() const;
    QToolButton *header() const { return header_; }

private:
    void refresh();
    QToolButton *header_;
    QLabel *title_;
    QLabel *summary_;
    QLabel *arrow_;
    QWidget *body_;
    QVBoxLayout *bodyLayout_;
    std::optional<QString> summaryText_;
    bool expanded_ = false;
};
