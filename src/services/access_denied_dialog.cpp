#include "services/access_denied_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AccessDeniedDialog::AccessDeniedDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(titleText());
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *title = new QLabel(titleText(), this);
    title->setObjectName(QStringLiteral("accessDeniedTitle"));
    title->setStyleSheet(QStringLiteral("color: #F44336; font-weight: bold; font-size: 16px;"));
    title->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(title);

    auto *message = new QLabel(messageText(), this);
    message->setObjectName(QStringLiteral("accessDeniedMessage"));
    message->setLayoutDirection(Qt::RightToLeft);
    message->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    message->setWordWrap(true);
    layout->addWidget(message);

    auto *hint = new QLabel(hintText(), this);
    hint->setObjectName(QStringLiteral("accessDeniedHint"));
    hint->setLayoutDirection(Qt::RightToLeft);
    hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #616161;"));
    layout->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    auto *back = new QPushButton(backText(), this);
    back->setObjectName(QStringLiteral("accessDeniedBack"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(back);
    layout->addLayout(buttons);
}

AccessDeniedDialog *AccessDeniedDialog::showOver(QWidget *context)
{
    QWidget *window = context ? context->window() : nullptr;
    if (!window)
        return nullptr;
    auto *dialog = new AccessDeniedDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
