#pragma once

// A list of cards for the bill area: a list view over a plain item model, painted by the
// order area's card delegate. Callers hand over rows; a click, Enter or an action icon
// is reported with the row's position.

#include <QColor>
#include <QList>
#include <QListView>
#include <QString>
#include <QStringList>

class QStandardItemModel;
class CardRowDelegate;

struct CardRow {
    QString title;
    QString subtitle;
    QString detail;
    QString trailing;
    QColor trailingColor;
    QString badge;
    QColor strip;
    QStringList chips;
    QStringList actions; // kit icon names
    QList<QColor> actionColors;
    bool selected = false;
    QColor highlight;
    QString icon;              // kit icon in the start square (tinted by `strip`)
    QString trailingTop;       // small line over `trailing`
    QStringList pills;         // wrapped grey pills under the lines
    QStringList actionLabels;  // labels of `actions`: drawn as labelled buttons
    QString footer;            // centred line at the foot
};

class CardList : public QListView {
    Q_OBJECT
public:
    // `fitRows`: the list is as high as its rows (inside a scrolling page); otherwise it
    // scrolls by itself.
    explicit CardList(int rowHeight = 74, bool fitRows = false, QWidget *parent = nullptr);
    void setRows(const QList<CardRow> &rows);
    // Draws one row anew (a click that selects or unfolds it): nothing else is laid out.
    void setRow(int row, const CardRow &card);
    int rowCountShown() const;
    QStandardItemModel *cardModel() const { return m_model; }

signals:
    void rowActivated(int row);
    void actionClicked(int row, int action);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void fitHeight();

private:
    QStandardItemModel *m_model;
    CardRowDelegate *m_delegate;
    int m_rowHeight;
    bool m_fit;
};
