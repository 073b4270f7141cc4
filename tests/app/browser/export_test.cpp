// SPDX-License-Identifier: Apache-2.0
#include "browserfixture.h"
#include "filebytes.h"

#include "browser/calltablemodel.h"
#include "browser/qttranslations.h"
#include "callstore/csvrows.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Answers the export's file dialog as a user would: the file type, the
// name, Save.
class SaveAs final
{
public:
    SaveAs(const std::filesystem::path &file, const QString &type)
    {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this, file, type] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->selectNameFilter(type);
            // Typed into the name field: selectFile leaves a field that has
            // the focus as it is.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            name->setText(QString::fromStdString(file.string()));
            static_cast<QDialog *>(dialog)->accept();
            ++answered;
        });
        poll_.start();
    }
    int answered = 0;

private:
    QTimer poll_;
};

struct EncodingCase
{
    const char *name;
    const char *fileType;
    // The site "São Paulo" as the file holds it.
    const char *site;
};

class Export : public BrowserFixture, public ::testing::WithParamInterface<EncodingCase>
{
protected:
    // More calls match than a page holds; two calls do not match.
    static constexpr int kMatching = CallTableModel::kPageSize + 40;

    Export()
    {
        std::vector<calls::CallRecord> many;
        for (int i = 0; i < kMatching; ++i) {
            many.push_back(
                callAt("2026-12-01T00:00:00Z", 1, "1155500000", "777" + std::to_string(1000 + i)));
            many.back().seizure += calls::seconds(60) * i;
        }
        many.push_back(callAt("2026-12-02T00:00:00Z", 2, "2001", "2000"));
        many.push_back(callAt("2026-12-02T01:00:00Z", 2, "2001", "2002"));
        addAll(many, "São Paulo");
    }
};

TEST_P(Export, WritesTheWholeFilteredListInTheEncodingChosen)
{
    openBrowser();
    QTest::keyClicks(&control<QLineEdit>("number"), "777");
    waitForList();
    ASSERT_EQ(list().model()->rowCount(), CallTableModel::kPageSize);

    const std::filesystem::path file = recordings() / "lista.csv";
    SaveAs saveAs(file, QString::fromUtf8(GetParam().fileType));
    QSignalSpy ended(&browser(), &CallBrowser::exportEnded);
    QTest::mouseClick(&control<QPushButton>("exportButton"), Qt::LeftButton);
    ASSERT_TRUE(ended.wait(20'000));
    EXPECT_EQ(saveAs.answered, 1);
    EXPECT_EQ(ended.front().front().toString(), QString("%1 chamadas exportadas para %2")
                                                    .arg(kMatching)
                                                    .arg(QString::fromStdString(file.string())));

    // The lines of e1calls, for the same search, in the file's encoding.
    calls::CallQuery query;
    query.filter.number = "777";
    query.limit = 2 * kMatching;
    std::string expected = std::string(calls::kCallsCsvHeader) + "\r\n";
    for (const calls::StoredCall &call : store().search(query)) {
        std::string line = calls::callCsvLine(call);
        line.replace(line.find("São Paulo"), std::string("São Paulo").size(), GetParam().site);
        expected += line + "\r\n";
    }
    EXPECT_EQ(fileBytes(file), expected);
}

// What the export's file dialog showed when it opened.
struct DialogSeen
{
    QString folder;
    QStringList texts;
};

// The export's dialog opens in the window's data folder, where its logs and
// recordings are, not in the folder the program was started from, and it
// speaks Portuguese with Qt's translations installed, as the window's
// program installs them.
TEST_F(BrowserFixture, TheExportsDialogOpensInTheDataFolderInPortuguese)
{
    ASSERT_EQ(installQtTranslations(*QCoreApplication::instance()), "");
    ASSERT_NE(std::filesystem::current_path(), recordings());
    openBrowser();
    DialogSeen seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen.folder = dialog->directory().absolutePath();
        for (const char *label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            seen.texts << dialog->findChild<QLabel *>(QString::fromLatin1(label))->text();
        for (QAbstractButton *button :
             dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->buttons())
            seen.texts << button->text();
        dialog->reject();
    });
    poll.start();
    QTest::mouseClick(&control<QPushButton>("exportButton"), Qt::LeftButton);
    EXPECT_EQ(seen.folder.toStdString(), recordings().string());
    EXPECT_EQ(seen.texts.join(QLatin1Char('|')).toStdString(),
              "Procurar em:|&Nome do arquivo:|Arquivos do tipo:|&Salvar|Cancelar");
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, Export,
    ::testing::Values(EncodingCase{"Windows1252", "CSV em Windows-1252 (*.csv)", "S\xE3o Paulo"},
                      EncodingCase{"Utf8", "CSV em UTF-8 (*.csv)", "S\xC3\xA3o Paulo"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
