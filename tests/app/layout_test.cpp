// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

struct Placement
{
    const char *name;
    const char *parent;
    QRect geometry;
    const char *caption; // nullptr: not checked
    const char *hint;
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const Placement &c, std::ostream *out)
{
    *out << c.name;
}

class Layout : public WindowFixture, public ::testing::WithParamInterface<Placement>
{
};

namespace {

QString captionOf(QWidget *widget)
{
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->title();
    return {};
}

} // namespace

TEST_P(Layout, ControlStandsWhereTheLayoutPutsIt)
{
    const Placement &p = GetParam();
    openWindow();
    auto *widget = window().findChild<QWidget *>(p.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget()->objectName(), p.parent);
    if (qobject_cast<QLabel *>(widget) && captionOf(widget) != "" &&
        p.name != std::string("Image1")) {
        EXPECT_EQ(widget->pos(), p.geometry.topLeft()) << "labels size themselves to their text";
    } else {
        EXPECT_EQ(widget->geometry(), p.geometry);
    }
    if (p.caption) {
        EXPECT_EQ(captionOf(widget), QString::fromUtf8(p.caption));
    }
    EXPECT_EQ(widget->toolTip(), QString::fromUtf8(p.hint ? p.hint : ""));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Layout,
    ::testing::Values(
        Placement{"Frame1", "Form1Cls", {2, 5, 133, 81}, "Inicialização", nullptr},
        Placement{"Frame2", "Form1Cls", {133, 5, 134, 81}, "Finalização", nullptr},
        Placement{"Panel1", "Form1Cls", {1, 88, 419, 123}, nullptr, nullptr},
        Placement{"GroupBox1", "Form1Cls", {0, 210, 422, 226}, "Log de Status", nullptr},
        Placement{"GroupBox2", "Form1Cls", {422, 1, 336, 209}, "Ligações Entrantes", nullptr},
        Placement{"GroupBox3", "Form1Cls", {422, 210, 336, 225}, "Ligações Saintes", nullptr},
        Placement{"Image1", "Form1Cls", {266, 9, 156, 79}, nullptr, nullptr},
        Placement{"btnInicia", "Frame1", {14, 17, 112, 26}, "Inicia Ambaro", "Inicializa a Ambaro"},
        Placement{"btnLoggerOn",
                  "Frame1",
                  {14, 45, 112, 26},
                  "Ativa Logger",
                  "Ativa o controle de gravação"},
        Placement{"btnLoggerOff",
                  "Frame2",
                  {17, 17, 112, 26},
                  "Desativa Logger",
                  "Desativa controle de gravação de todas as portas"},
        Placement{
            "btnFinaliza", "Frame2", {17, 45, 112, 26}, "Finaliza Ambaro", "Finaliza a Ambaro"},
        Placement{"Label1", "Frame1", {2, 23, 7, 13}, "1", nullptr},
        Placement{"Label2", "Frame1", {2, 50, 7, 13}, "2", nullptr},
        Placement{"Label3", "Frame2", {7, 23, 7, 13}, "1", nullptr},
        Placement{"Label4", "Frame2", {6, 49, 7, 13}, "2", nullptr},
        Placement{"btnLeiaMe",
                  "Panel1",
                  {7, 11, 75, 25},
                  "Leia Me",
                  "Descrição e Procedimentos do Exemplo"},
        Placement{"chkMostrarLog", "Panel1", {97, 15, 88, 17}, "Mostrar Log", nullptr},
        Placement{"btnChamadas",
                  "Panel1",
                  {187, 11, 73, 25},
                  "&Chamadas",
                  "Procura as chamadas guardadas e toca suas gravações"},
        Placement{"btnEstatisticas",
                  "Panel1",
                  {262, 60, 75, 20},
                  "&Estatísticas",
                  "Uso dos troncos: tomadas, resultados, Erlangs e dimensionamento"},
        Placement{"btnSalvarlog", "Panel1", {262, 11, 75, 25}, "Salvar Log", nullptr},
        Placement{"btnLimpaLog", "Panel1", {339, 11, 77, 25}, "Limpa Log", "Limpa o Log da tela"},
        Placement{"btnTroncos",
                  "Panel1",
                  {339, 60, 77, 20},
                  "&Troncos",
                  "O estado de cada canal e os alarmes dos troncos, agora"},
        Placement{"Label5", "Panel1", {8, 43, 128, 13}, "Quantidade de placas:", nullptr},
        Placement{"lblQtdePlacas", "Panel1", {138, 43, 4, 13}, "", nullptr},
        Placement{"Label6", "Panel1", {202, 46, 180, 13}, "Qtde de Canais para gravação:", nullptr},
        Placement{"lblQtdeCanais", "Panel1", {384, 46, 4, 13}, "", nullptr},
        Placement{"Label7", "Panel1", {7, 63, 123, 13}, "Canais em gravação:", nullptr},
        Placement{"lblCanaisEmGravacao", "Panel1", {132, 64, 4, 13}, "", nullptr},
        Placement{"Label9", "Panel1", {7, 84, 106, 13}, "Limiar de Silêncio:", nullptr},
        Placement{"txtLimiar", "Panel1", {114, 80, 45, 21}, "-24", nullptr},
        Placement{"Label10", "Panel1", {165, 86, 86, 13}, "dB (-42 a +12)", nullptr},
        Placement{"Label8", "Panel1", {304, 86, 38, 13}, "Canal:", nullptr},
        Placement{"txtCanal", "Panel1", {343, 81, 49, 21}, "", "Filtro no Canal especificado"},
        Placement{"CheckBox1", "Panel1", {8, 102, 113, 17}, "Com Gravação", nullptr},
        Placement{"CheckBox2", "Panel1", {120, 103, 121, 17}, "Com Log ISDN", nullptr},
        Placement{"memStatus", "GroupBox1", {2, 16, 416, 203}, nullptr, nullptr},
        Placement{"memEntrantes", "GroupBox2", {4, 24, 330, 181}, nullptr, nullptr},
        Placement{"tlx", "GroupBox2", {104, 72, 32, 32}, nullptr, nullptr},
        Placement{"memSaintes", "GroupBox3", {8, 16, 324, 205}, nullptr, nullptr}),
    byName);

using Window = WindowFixture;

TEST_F(Window, SwitchesStartChecked)
{
    openWindow();
    for (QCheckBox *box : {window().chkMostrarLog, window().CheckBox1, window().CheckBox2})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
}

TEST_F(Window, TabOrderFollowsTheGroups)
{
    openWindow();
    const std::vector<QWidget *> order = {
        window().btnInicia,     window().btnLoggerOn, window().btnLoggerOff, window().btnFinaliza,
        window().chkMostrarLog, window().btnLeiaMe,   window().btnChamadas,  window().btnSalvarlog,
        window().btnLimpaLog,   window().btnTroncos,  window().txtCanal,     window().txtLimiar,
        window().CheckBox1,     window().CheckBox2,   window().memStatus,    window().memEntrantes,
        window().memSaintes};
    // The order in which Tab visits these controls, walking the focus chain.
    std::vector<QWidget *> visited;
    QWidget *widget = order.front();
    do {
        if (std::ranges::find(order, widget) != order.end() &&
            std::ranges::find(visited, widget) == visited.end())
            visited.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != order.front());
    EXPECT_EQ(visited, order);
}

TEST_F(Window, LooksAsDesigned)
{
    openWindow();
    EXPECT_EQ(window().font().pixelSize(), 11);
    EXPECT_EQ(window().font().family(), "Verdana");
    EXPECT_TRUE(window().btnLeiaMe->font().bold());
    EXPECT_TRUE(window().btnLeiaMe->font().italic());
    EXPECT_EQ(window().size(), QSize(760, 437));
    for (QLabel *label :
         {window().lblQtdePlacas, window().lblQtdeCanais, window().lblCanaisEmGravacao}) {
        EXPECT_TRUE(label->autoFillBackground());
        EXPECT_EQ(label->palette().color(QPalette::Window), QColor(209, 243, 243));
    }
    EXPECT_EQ(window().memStatus->accessibleName(), "Log de Status");
    EXPECT_EQ(window().memEntrantes->accessibleName(), QString::fromUtf8("Ligações Entrantes"));
    EXPECT_EQ(window().memSaintes->accessibleName(), QString::fromUtf8("Ligações Saintes"));
    const QPixmap logo = window().Image1->pixmap();
    EXPECT_EQ(logo.size(), QSize(156, 80));
    EXPECT_TRUE(logo.hasAlpha()) << "the logo's white background is not painted";
}
