#pragma once

// A list of cards for the bill area, painted by the order area's card delegate. Callers
// hand over the rows made (setRows), or their number and a way to make one
// (setRowSource): a row is then made when the view first asks for it (drawn or measured)
// and kept until the rows are handed over again. A click, Enter or an action icon is
// reported with the row's position.

#include <QColor>
#include <QList>
#include <QListView>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemModel;
class CardRowDelegate;
class LazyCardModel;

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
    // `count` rows, row i made by make(i) when first asked for. Where plain(i) is true the
    // row is as high as every other plain row: it is not made to be measured.
    void setRowSource(int count, std::function<CardRow(int)> make, std::function<bool(int)> plain = {});
    // Draws one row anew (a click that selects or unfolds it): nothing else is laid out.
    void setRow(int row, const CardRow &card);
    int rowCountShown() const;
    QAbstractItemModel *cardModel() const;

signals:
    void rowActivated(int row);
    void actionClicked(int row, int action);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void fitHeight();

private:
    LazyCardModel *m_model;
    CardRowDelegate *m_delegate;
    int m_rowHeight;
    bool m_fit;
};
