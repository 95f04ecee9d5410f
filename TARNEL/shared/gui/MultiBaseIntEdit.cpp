#include "MultiBaseIntEdit.h"
#include "qvodesignerdomxml.h"

#include "BinWordEdit.h"
#include "HexWordEdit.h"

#include <QGridLayout>
#include <QToolButton>

MultiBaseIntEdit::MultiBaseIntEdit(QWidget *parent, WeightEnum weight) : QWidget(parent), m_weight(weight)
{
    create(m_weight);
}

MultiBaseIntEdit::~MultiBaseIntEdit() = default;

MultiBaseIntEdit::WeightEnum MultiBaseIntEdit::weight() const
{
    return static_cast<WeightEnum>(m_weight);
}

void MultiBaseIntEdit::setWeight(WeightEnum weight)
{
    m_weight = weight;
    create(m_weight);
}

void MultiBaseIntEdit::setWeight(int weight)
{
    int w = weight - weight % 4;
    Q_ASSERT_X(w >= 4 && w <= 32, "MultiBaseIntEdit::setWeight", "weight must lie in 4..32");
    w = qBound(4, w, 32);
    m_weight = w;
    create(m_weight);
}

qlonglong MultiBaseIntEdit::value() const
{
    return m_binEdit->value();
}

void MultiBaseIntEdit::setValue(qlonglong value)
{
    m_binEdit->IntEdit::setValue(value);
    m_hexEdit->IntEdit::setValue(value);
}

void MultiBaseIntEdit::onValueEdited(qlonglong n)
{
    IntEdit *from = qobject_cast<IntEdit *>(sender());
    Q_ASSERT_X(from != nullptr, "MultiBaseIntEdit::onValueEdited", "from != nullptr");
    if (!from)
        return;
    IntEdit *other = (from == m_hexEdit) ? static_cast<IntEdit *>(m_binEdit) : static_cast<IntEdit *>(m_hexEdit);
    // The setter does not signal, so the copy does not come back here.
    other->IntEdit::setValue(n);
    emit valueEdited(n);
}

void MultiBaseIntEdit::create(int weight)
{
    if (!m_layout) {
        m_layout = new QGridLayout(this);
    } else {
        // A new width means new editors; their connections go with the old ones.
        for (QWidget *w : {static_cast<QWidget *>(m_hexEdit), static_cast<QWidget *>(m_binEdit),
                           static_cast<QWidget *>(m_hexButton), static_cast<QWidget *>(m_binButton)}) {
            m_layout->removeWidget(w);
            delete w;
        }
    }
    m_layout->setContentsMargins(0, 0, 0, 0);

    const unsigned bits = static_cast<unsigned>(weight);
    m_hexEdit = new HexWordEdit(bits, 0u, this);
    m_binEdit = new BinWordEdit(bits, 0u, this);
    m_binEdit->hide();
    m_binEdit->setEnabled(false);

    connect(m_hexEdit, &IntEdit::valueEdited, this, &MultiBaseIntEdit::onValueEdited);
    connect(m_binEdit, &IntEdit::valueEdited, this, &MultiBaseIntEdit::onValueEdited);

    m_layout->addWidget(m_hexEdit, 0, 0, 1, 3);
    m_layout->addWidget(m_binEdit, 0, 0, 1, 3);

    QFont small = font();
    if (small.pointSize() > 0)
        small.setPointSize(small.pointSize() * 3 / 4);
    else if (small.pixelSize() > 0)
        small.setPixelSize(qMax(1, small.pixelSize() * 3 / 4));

    auto makeButton = [this, &small](const QString &text) {
        auto *button = new QToolButton(this);
        button->setText(text);
        button->setCheckable(true);
        button->setFont(small);
        button->setContentsMargins(0, 0, 0, 0);
        button->resize(button->sizeHint());
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return button;
    };
    m_hexButton = makeButton(QStringLiteral("16"));
    m_binButton = makeButton(QStringLiteral("2"));
    m_layout->addWidget(m_hexButton, 1, 1);
    m_layout->addWidget(m_binButton, 1, 2);

    m_hexButton->setChecked(true);

    // The other button always shows the opposite state, so clicking the
    // checked button switches to the other base.
    connect(m_hexButton, &QToolButton::clicked, this, [this](bool checked) {
        m_binButton->setChecked(!checked);
        m_hexEdit->setVisible(checked);
        m_hexEdit->setEnabled(checked);
        m_binEdit->setVisible(!checked);
        m_binEdit->setEnabled(!checked);
    });
    connect(m_binButton, &QToolButton::clicked, this, [this](bool checked) {
        m_hexButton->setChecked(!checked);
        m_binEdit->setVisible(checked);
        m_binEdit->setEnabled(checked);
        m_hexEdit->setVisible(!checked);
        m_hexEdit->setEnabled(!checked);
    });
}

const char *designerDomXml(DesignerTag<MultiBaseIntEdit>)
{
    return QVO_DESIGNER_DOM_XML_EX("MultiBaseIntEdit", "multiBaseIntEdit", 72, 16, "multi base integer editor",
                                   "Widget to edit hex word",
                                   "<property name=\"weight\">\n"
                                   " <enum>MultiBaseIntEdit::B32</enum>\n"
                                   "</property>\n",
                                   "");
}

const char *designerIncludeFile(DesignerTag<MultiBaseIntEdit>)
{
    return "MultiBaseIntEdit.h";
}
