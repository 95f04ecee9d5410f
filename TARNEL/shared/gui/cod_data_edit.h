#pragma once

#include "edit_struct_data.h"

#include <array>

class BinWordEdit;
class DoubleByIntEdit;
class IntEdit;
class QButtonGroup;
class QComboBox;
class QStackedLayout;

// Editor of cod_data (stored as co_da), the error-injection control word of
// every transmitted word: the word's 16-bit value, its sync (c_d), the error
// to inject (et) and the error's two parameters (bn, el), edited on one page
// per group of error types.  Every word shown or reported has parameters that
// fit its error type.
class QVOWIDGETS_EXPORT CodDataEdit : public EditStructData
{
    Q_OBJECT

public:
    explicit CodDataEdit(QWidget *parent = nullptr);
    ~CodDataEdit() override;

protected:
    bool validateValue(qint64 &v) override;
    void setupLayout(QLayout *layout) override;

    // Show bn and el of the whole word v on the pages; part is not used.
    void setBnValue(const WordPart &part, qint64 v);
    void setElValue(const WordPart &part, qint64 v);
    // Shows the page of an error type and refreshes it from the current word.
    void handleEtDependicies(int et);

private:
    void buildSyncChoice(QVBoxLayout *outer, const QSize &iconSize, WordPartList &parts);
    void buildErrorChoice(QVBoxLayout *outer, WordPartList &parts);
    QWidget *newPage(QVBoxLayout *&pageLayout);
    void buildUnusedPage(WordPartList &parts);
    void buildWordLengthPage();
    void buildSyncPatternPage(const QSize &iconSize);
    void buildBitNumberPage();
    void buildShiftPage();
    QWidget *unusedElEditor(QWidget *page);

    void changeBn(qint64 bn);
    void changeEl(qint64 el);
    void onSyncClicked(int id);
    void onErrorActivated(int et);
    void onWordLengthActivated(int item);

    QButtonGroup *syncGroup_ = nullptr; // the c_d part's editor
    QComboBox *errCombo_ = nullptr;
    QObject *bnEdit_ = nullptr; // the bn part's own editor (page 0)
    QObject *elEdit_ = nullptr; // the el part's own editor (page 0)
    QStackedLayout *pages_ = nullptr;
    QComboBox *wordLengthCombo_ = nullptr;
    BinWordEdit *addedBitsEdit_ = nullptr;
    std::array<QComboBox *, 2> syncCombos_{{nullptr, nullptr}}; // by c_d
    IntEdit *bitNumberEdit_ = nullptr;
    IntEdit *halfBitEdit_ = nullptr;
    DoubleByIntEdit *shiftEdit_ = nullptr;
};

// The widget's description and include file for the form designer.
QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<CodDataEdit>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<CodDataEdit>);
