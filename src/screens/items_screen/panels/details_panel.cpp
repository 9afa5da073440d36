/*
 * Keeps one record's view in step with its box. A change of the watched id either builds a fresh
 * body from m_spec.content or emits gone(), and the body's buttons come back here as edit and
 * delete requests. What differs between record kinds comes in through the Spec callbacks.
 */
#include "screens/items_screen/panels/details_panel.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "common/widgets/custom_alert.h"
#include "constants/utils.h"
#include "constants/user_messages.h"
#include "constants/utils_ui.h"
#include "qt_executor.h"
#include "services/user_permission.h"

DetailsPanel::DetailsPanel(Spec spec, QWidget *parent) : QWidget(parent), m_spec(std::move(spec))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (m_spec.box) {
        m_watch = new BoxListenableObject(m_spec.box, this);
        connect(m_watch, &BoxListenableObject::keyChanged, this, [this](const QString &key, bool removed) {
            if (key != m_spec.id)
                return;
            if (removed)
                emit gone();
            else
                rebuild();
        });
    }
    rebuild();
}

void DetailsPanel::rebuild()
{
    const std::optional<InfoPanelContent> content = m_spec.content ? m_spec.content() : std::nullopt;
    // Without content the body already shown stays.
    if (!content)
        return;
    // Deferred deletion lets the old body finish if this runs inside one of its own signals.
    if (m_body)
        m_body->deleteLater();
    m_body = new InfoPanelBody(*content, m_spec.compact, this);
    connect(m_body, &InfoPanelBody::editRequested, this, &DetailsPanel::requestEdit);
    connect(m_body, &InfoPanelBody::deleteRequested, this, &DetailsPanel::requestDelete);
    m_layout->addWidget(m_body);
}

void DetailsPanel::requestEdit()
{
    utils::goTo(this, m_spec.editRoute, m_spec.editArgument ? m_spec.editArgument() : QVariant());
}

void DetailsPanel::requestDelete()
{
    if (!UserTools::userPermission(this, m_spec.deletePermission))
        return;
    QPointer<DetailsPanel> self(this);
    // The callback needs the alert that is only being constructed here, so it gets a shared holder
    // that is filled right afterwards.
    auto holder = std::make_shared<QPointer<CustomAlert>>();
    auto *alert = new CustomAlert(m_spec.question, [self, holder] {
        if (!self)
            return;
        const bool ok = self->m_spec.doDelete && self->m_spec.doDelete();
        if (*holder)
            (*holder)->closeWith(ok);
        // Deleting the record or closing the alert can lead the owner to destroy this panel, so it
        // is checked again before use.
        if (!self)
            return;
        if (ok) {
            UserMessages::showSnack(self, self->m_spec.successText, SnackType::success);
            emit self->deleted();
        } else {
            UserMessages::showSnack(self, QStringLiteral("حذف انجام نشد"), SnackType::error);
        }
    }, {}, nullptr, this);
    *holder = alert;
    alert->setAttribute(Qt::WA_DeleteOnClose);
    m_confirm = alert;
    alert->open();
}
