#include "common/widgets/plain_texts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace PlainTexts {

namespace {

// The rule, as an event filter of the application: it sees each widget's first polish
// and each tooltip request before the widget does.
class Rule : public QObject {
public:
    explicit Rule(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("plainTextsRule")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            auto *label = qobject_cast<QLabel *>(watched);
            // Qt's own tooltip label takes the markup the rule writes for it.
            if (label && label->textFormat() == Qt::AutoText && !label->inherits("QTipLabel"))
                label->setTextFormat(Qt::PlainText);
            return false;
        }
        if (event->type() == QEvent::ToolTip && watched->isWidgetType())
            return showTip(static_cast<QWidget *>(watched), static_cast<QHelpEvent *>(event));
        return false;
    }

private:
    // True when the tip was shown here, as it is; false leaves it to the widget.
    static bool showTip(QWidget *widget, QHelpEvent *help)
    {
        QString tip;
        if (auto *view = qobject_cast<QAbstractItemView *>(widget->parentWidget()); view && view->viewport() == widget) {
            const QModelIndex index = view->indexAt(help->pos());
            if (!index.isValid())
                return false;
            tip = index.data(Qt::ToolTipRole).toString();
        } else {
            tip = widget->toolTip();
        }
        // A plain tip is shown plain by Qt itself.
        if (tip.isEmpty() || !Qt::mightBeRichText(tip))
            return false;
        QToolTip::showText(help->globalPos(), tooltipMarkup(tip), widget, QRect(), widget->toolTipDuration());
        return true;
    }
};

} // namespace

void install(QApplication &app)
{
    if (app.findChild<QObject *>(QStringLiteral("plainTextsRule"), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new Rule(&app));
}

QString tooltipMarkup(const QString &text)
{
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString buttonText(const QString &typed)
{
    QString shown = typed;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return shown;
}

} // namespace PlainTexts
