/*
 * Binds a grid, three field editors and a navigator to one DataSource over 60 staff rows, then
 * grabs the window from the screen. The picture is judged by how many colours it holds and how
 * many pixels differ from its corner. A cursor move made after binding must also reach the name
 * editor through the shared source.
 */
#include "Fixtures.h"

#include "toolkit/DBCheckBox.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/RecordNavigator.h"
#include "toolkit/StatusBar.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QWindow>

using namespace Toolkit;

// Shows a grid and a form on a real X server (Xvfb) and checks the screen is not blank.
class TestToolkitSmoke : public QObject
{
    Q_OBJECT
private slots:
    void gridAndFormArePainted()
    {
        // Declared before the source and the window, so it is destroyed last and the widgets go
        // before the data they show.
        auto staff = Fixtures::staff(60);
        DataSource source(staff.get());

        QWidget window;
        window.setWindowTitle("Staff");
        auto *layout = new QVBoxLayout(&window);
        auto *body = new QHBoxLayout;
        auto *grid = new DataGrid(&window);
        grid->setDataSource(&source);
        grid->setFooterVisible(true);
        body->addWidget(grid, 2);
        auto *form = new QFormLayout;
        auto *name = new DBLineEdit(&window);
        name->bind(&source, "Name");
        auto *start = new DBDateEdit(&window);
        start->bind(&source, "Start");
        auto *active = new DBCheckBox("Active", &window);
        active->bind(&source, "Active");
        form->addRow("Name", name);
        form->addRow("Start", start);
        form->addRow(QString(), active);
        body->addLayout(form, 1);
        layout->addLayout(body, 1);
        auto *navigator = new RecordNavigator(&window);
        navigator->setDataSource(&source);
        layout->addWidget(navigator);
        auto *status = new StatusBar(&window);
        status->setMessage("Ready");
        layout->addWidget(status);
        window.resize(900, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        staff->setRecNo(3);
        // Runs the event loop for a moment so that the move to record 3 is painted before the
        // grab.
        QTest::qWait(200);

        const QPixmap shot = window.screen()->grabWindow(window.winId());
        QVERIFY(!shot.isNull());
        // Saved ahead of the pixel checks, so there is a picture to look at when one of them
        // fails.
        shot.save("toolkit_smoke.png");
        const QImage image = shot.toImage();
        QSet<QRgb> colours;
        int differing = 0;
        const QRgb corner = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                const QRgb pixel = image.pixel(x, y);
                colours.insert(pixel);
                differing += pixel != corner;
            }
        }
        QVERIFY2(colours.size() > 8, qPrintable(QString("only %1 colours").arg(colours.size())));
        // The loops sample one pixel in four, and 1/50 of those must differ: for 900 by 500 pixels
        // that is more than 2250.
        QVERIFY2(differing > image.width() * image.height() / 4 / 50, "the screen is nearly blank");
        QCOMPARE(name->text(), QString("Name 3"));
    }
};

QTEST_MAIN(TestToolkitSmoke)
#include "tst_toolkit_smoke.moc"
