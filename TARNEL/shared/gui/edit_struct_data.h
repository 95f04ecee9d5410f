#pragma once

#include "qvodesignertag.h"
#include "qvowidgets_global.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class MultiBaseIntEdit;
class QDataStream;
class QLayout;
class QVBoxLayout;

// Edits one 32-bit word described as an ordered list of named bit fields.  The
// whole word is shown in a main editor at the top, every field in an editor of
// its own below it.  An edit anywhere rebuilds the word and reports it through
// valueChanged(); setValue() only shows a word and never reports.  Subclasses
// may correct every new word (validateValue) and style every inner layout
// (setupLayout).
class QVOWIDGETS_EXPORT EditStructData : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(WordPartList wordDescription READ wordDescription WRITE setWordDescription)

public:
    // One field of the word.
    struct QVOWIDGETS_EXPORT WordPart
    {
        // Shows a whole word in the field's editor.
        using Setter = std::function<void(const WordPart &part, qint64 word)>;

        // off of a part whose offset has not been assigned yet.
        static constexpr quint32 unassigned = 0xFFFFFFFFu;

        WordPart() = default;
        WordPart(const QString &name, quint32 off, quint32 len, QObject *wdg) : name(name), off(off), len(len), wdg(wdg)
        {}
        WordPart(const QString &name, quint32 len, QObject *wdg) : name(name), len(len), wdg(wdg) {}

        QString name; // label text and object name of a default editor
        quint32 off = unassigned;
        quint32 len = 0;        // 1..32
        QObject *wdg = nullptr; // the object that edits the field
        Setter set;             // may be empty: the editor is then not refreshed
    };
    typedef QList<WordPart> WordPartList;

    explicit EditStructData(QWidget *parent = nullptr);
    ~EditStructData() override;

    // Shows v in the main editor and in every field that has a setter.  Never
    // emits valueChanged, even when validateValue corrects the word.
    virtual void setValue(uint v);
    uint value() const;

    // Names and lengths only: offsets unassigned, no editors, no setters.
    WordPartList wordDescription() const;
    // A description can be assigned once; a second one is refused with a warning.
    void setWordDescription(const WordPartList &desc);
    void emplaceWordDescription(WordPartList &&desc);

    // The standard field setters; each extracts its own field from word and
    // shows it without emitting an edit signal.
    static void comboPartSetter(const WordPart &part, qint64 word);       // QComboBox
    static void checkPartSetter(const WordPart &part, qint64 word);       // QAbstractButton
    static void numberPartSetter(const WordPart &part, qint64 word);      // IntEdit
    static void buttonGroupPartSetter(const WordPart &part, qint64 word); // QButtonGroup, ids 0 and 1

signals:
    void valueChanged(uint value);

protected slots:
    void onValueChanged(qlonglong val);
    void onOneBitChanged(bool bit);
    void onSeveralBitsChanged(qlonglong val);
    void onComboBoxChanged(int val);
    void onButtonGroupChange(int id);

protected:
    // May correct v; true when v was left unchanged.
    virtual bool validateValue(qint64 &v);
    // Applied to every inner layout made for field editors.
    virtual void setupLayout(QLayout *layout);

    // The default editor of a part: a check box for one bit, otherwise a
    // binary editor with a label to its left or, with labelAbove, above it.
    QObject *createWidgetFor(const WordPart &part, bool labelAbove, QVBoxLayout *layout, QWidget *parent);
    // Two-choice editors of one-bit parts; the field value is the index of the
    // chosen text.
    QObject *createRadioButtonGroup(const WordPart &part, QVBoxLayout *layout, const std::pair<QString, QString> &texts,
                                    QWidget *parent);
    QObject *createRadioButtonGroupLine(const WordPart &part, QVBoxLayout *layout,
                                        const std::pair<QString, QString> &texts, QWidget *parent);
    QObject *createComboBox2(const WordPart &part, QVBoxLayout *layout, const std::pair<QString, QString> &texts,
                             QWidget *parent);

    // The first part edited by signal_from; a shared part with an unassigned
    // offset and length 0 when there is none.
    const WordPart &findPos(const QObject *signal_from) const;
    // Puts a new field value into the word, validates and reports it.
    void partChanged(const WordPart &part, qint64 val);
    // Shows word in every field editor that has a setter.
    void setWidgetsPart(qint64 word);

private:
    void handleWordPartListAssigment();
    bool descriptionAlreadySet(const char *who) const;
    // A part that a field slot may change: found, with an offset and a length.
    static bool isUsable(const WordPart &part);

    WordPartList parts_;
    MultiBaseIntEdit *main_word_ed_ = nullptr;
};

Q_DECLARE_METATYPE(EditStructData::WordPart)
Q_DECLARE_METATYPE(EditStructData::WordPartList)

// Data-stream form of a part: its name and its length.  A part read back has
// no offset, no editor and no setter.
QVOWIDGETS_EXPORT QDataStream &operator<<(QDataStream &out, const EditStructData::WordPart &part);
QVOWIDGETS_EXPORT QDataStream &operator>>(QDataStream &in, EditStructData::WordPart &part);

// The widget's description and include file for the form designer.
QVOWIDGETS_EXPORT const char *designerDomXml(DesignerTag<EditStructData>);
QVOWIDGETS_EXPORT const char *designerIncludeFile(DesignerTag<EditStructData>);
