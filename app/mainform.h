#pragma once

#include <QMainWindow>

#include <memory>

class QColor;

// The application's window: turns every control into a scene option and redraws the current
// data set.
class MainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainForm(QWidget *parent = nullptr);
    ~MainForm() override;

    bool loadFile(const QString &path, bool showSuccessMessage);
    bool exportImage(const QString &fileName);

private slots:
    void on_btnLoad_clicked();
    void on_btnRandom_clicked();
    void on_topLayersComboBox_currentIndexChanged(int i);
    void on_begincolorLabel_clicked();
    void on_endcolorLabel_clicked();
    void on_baseLineComboBox_currentIndexChanged(int i);
    void on_sortingComboBox_currentIndexChanged(int i);
    void on_interpolationComboBox_currentIndexChanged(int i);
    void on_sortattributeComboBox_currentIndexChanged(int i);
    void on_coloringComboBox_currentIndexChanged(int i);
    void on_labelCheckBox_clicked(bool val);
    void on_twodcoloringCheckBox_clicked(bool val);
    void on_exportButton_clicked();
    void redrawRequest();

private:
    void applyColors(const QColor &beginColor, const QColor &endColor);
    // The load-error box; reason, when given, follows its usual text.
    void showLoadError(const QString &path, const QString &reason);
    // Draws the data's largest layers as chosen, the others as one.
    void showData();
    void redraw();

    struct Private;
    const std::unique_ptr<Private> d;
};
