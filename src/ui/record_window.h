// The window "Grabar registro" over the core's RecordForm: the folder, the size limit, the
// status line and start, stop and close; and the sign of a running recording, a label at the
// right end of the main window's menu bar, where it hides none of the window's controls.
#pragma once

#include <QLabel>
#include <QWidget>

#include "platform/qt/view_refresh.h"
#include "record/record_form.h"
#include "ui/window_base.h"

class QLineEdit;
class QPushButton;

namespace visor {

class RecordWindow : public WindowBase<QWidget, RecordWindowControls> {
    Q_OBJECT
public:
    RecordWindow(RecordForm& record, ViewRefresh& views, QWidget* parent = nullptr);

private:
    void refreshWidgets() override;
    void closeCommand() override { record_.Close(); }

    RecordForm& record_;
    QLabel* lbCarpeta_ = nullptr;
    QLineEdit* txtCarpeta_ = nullptr;
    QPushButton* cmdElegir_ = nullptr;
    QLabel* lbLimite_ = nullptr;
    QLineEdit* txtLimite_ = nullptr;
    QLabel* lbEstado_ = nullptr;
    QPushButton* cmdIniciar_ = nullptr;
    QPushButton* cmdDetener_ = nullptr;
    QPushButton* cmdCerrar_ = nullptr;
    QPushButton* cmdVerRegistro_ = nullptr;
};

// Shows the core's RecordSign; a click opens the recording's window.
class RecordSignLabel : public QLabel {
    Q_OBJECT
public:
    RecordSignLabel(RecordForm& record, ViewRefresh& views, QWidget* parent = nullptr);
    ~RecordSignLabel() override;
    RecordSignLabel(const RecordSignLabel&) = delete;
    RecordSignLabel& operator=(const RecordSignLabel&) = delete;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();

    RecordForm& record_;
    ViewRefresh& views_;
    RecordSign shown_;
    bool applied_ = false;
    int viewId_ = 0;
};

}  // namespace visor
