#include "screens/items_screen/panels/sale_labels_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/custom_text_field.h"
#include "constants/error_handler.h"
#include "screens/items_screen/services/record_store.h"

namespace {

const char *const kLabels[] = {
    "عنوان قیمت ۱ (پیش‌فرض: قیمت فروش اصلی)", "عنوان قیمت ۲ (پیش‌فرض: قیمت فروش ۲)",
    "عنوان قیمت ۳ (پیش‌فرض: قیمت فروش ۳)",    "عنوان قیمت ۴ (پیش‌فرض: قیمت فروش ۴)",
    "عنوان قیمت ۵ (پیش‌فرض: قیمت فروش ۵)",
};

} // namespace

SaleLabelsDialog::SaleLabelsDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("saleLabelsDialog"));
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    auto *hint = new QLabel(QStringLiteral("نام‌های دلخواه خود را برای هر سطح قیمت فروش وارد کنید (در صورت خالی بودن، نام "
                                           "پیش‌فرض استفاده می‌شود)."));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#757575;"));
    column->addWidget(hint);
    const auto stored = FormSettings::storedSaleLabels();
    for (int level = 0; level < 5; ++level) {
        CustomTextFieldOptions o;
        o.label = QString::fromUtf8(kLabels[level]);
        o.maxLength = 35;
        auto *field = new CustomTextField(o);
        field->setObjectName(QStringLiteral("saleLabel%1").arg(level + 1));
        field->setText(stored[level]);
        column->addWidget(field);
        m_fields[level] = field;
    }
}

bool SaleLabelsDialog::save()
{
    std::array<QString, 5> labels;
    for (int level = 0; level < 5; ++level)
        labels[level] = m_fields[level]->text();
    return ErrorHandler::guardWrite(this, QStringLiteral("ذخیره عناوین قیمت انجام نشد"),
                                    [&] { FormSettings::storeSaleLabels(labels); });
}

CustomDialog *SaleLabelsDialog::open(QWidget *parent, std::function<void(bool)> answered)
{
    auto *body = new SaleLabelsDialog;
    auto *cancel = new ActionButton({}, {.label = QStringLiteral("انصراف"), .bgColor = QColor(0x9E, 0x9E, 0x9E), .height = 36});
    cancel->setObjectName(QStringLiteral("saleLabelsCancel"));
    auto *save = new ActionButton({}, {.label = QStringLiteral("ذخیره تغییرات"), .icon = QStringLiteral("done"), .height = 36});
    save->setObjectName(QStringLiteral("saleLabelsSave"));
    CustomDialogOptions o;
    o.actions = {cancel, save};
    auto *dialog = new CustomDialog(QStringLiteral("شخصی‌سازی عناوین قیمت فروش"), body, o,
                                    parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("saleLabels"));
    cancel->setOnPress([dialog] { dialog->closeWith(QVariant(false)); });
    save->setOnPress([dialog, body] {
        if (body->save())
            dialog->closeWith(QVariant(true));
    });
    QObject::connect(dialog, &CustomDialog::closedWith, dialog, [dialog, answered](const QVariant &value) {
        if (value.isValid() && answered)
            answered(value.toBool());
        dialog->deleteLater();
    });
    dialog->showOver();
    if (auto *edit = body->field(0)->lineEdit())
        edit->setFocus();
    return dialog;
}
