#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
#include "common/widgets/number_field.h"
class QSlider;
class QStackedWidget;
class QWidget;
class ActionButton;
class CompressionSession;

// The step between picking a picture and keeping it: the picked picture beside a
// compressed preview, with the compression switch, the quality and the largest width
// and height; "ویرایش" opens the image editor on the working copy, "تأیید" writes the
// result as a new file in the item-image folder and hands its path to onSave. Opened
// with open(); it closes with no result from its X.
class ImageCompressionDialog : public QDialog {
    Q_OBJECT
public:
    ImageCompressionDialog(const QString &sourcePath, std::function<void(const QString &)> onSave,
                           std::optional<QString> targetFolder = std::nullopt, QWidget *parent = nullptr);
    ~ImageCompressionDialog() override;

    CompressionSession *session() const { return m_session; }
    bool isReady() const { return m_ready; }
    ActionButton *acceptButton() const { return m_accept; }
    ActionButton *editButton() const { return m_edit; }
    QCheckBox *compressionSwitch() const { return m_switch; }
    QSlider *qualitySlider() const { return m_quality; }
    NumberField *widthField() const { return m_width; }
    NumberField *heightField() const { return m_height; }
    QLabel *previewLabel() const { return m_preview; }
    QString previewSizeText() const;
    QString originalSizeText() const;

    // Runs the opening steps (the working copy, its size, the first compression); a
    // failure is logged and closes the dialog with no result.
    void initialize();
    void acceptResult();
    void editImage();
    void closeDialog();

    // The folder the accepted file goes to: the given one, else the item-image folder.
    QString targetFolder() const;

signals:
    void saved(const QString &path);

protected:
    // Leaving the dialog any way but by acceptance leaves no working copy behind.
    void reject() override;

private:
    void refresh();
    QString m_sourcePath;
    std::function<void(const QString &)> m_onSave;
    std::optional<QString> m_targetFolder;
    CompressionSession *m_session;
    bool m_ready = false;
    QStackedWidget *m_pages;
    QLabel *m_original;
    QLabel *m_originalSize;
    QLabel *m_preview;
    QLabel *m_previewSize;
    QCheckBox *m_switch;
    QWidget *m_controls;
    QSlider *m_quality;
    QLabel *m_qualityLabel;
    NumberField *m_width;
    NumberField *m_height;
    ActionButton *m_edit;
    ActionButton *m_accept;
};
