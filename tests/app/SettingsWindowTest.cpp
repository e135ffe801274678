// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsWindow.h"

#include "presentation/SettingsView.h"
#include "settings/Preferences.h"
#include "settings/SettingsStore.h"
#include "support/ScopedEnv.h"
#include "support/TempTree.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <map>

namespace corvane {
namespace {

// A login-item service whose answers the test sets; it can refuse to change.
class FakeLoginItems final : public LoginItemService
{
public:
    LoginItemStatus state = LoginItemStatus::notRegistered;
    bool refuse = false;
    int calls = 0;

    [[nodiscard]] LoginItemStatus status() const override { return state; }
    bool registerItem() override
    {
        ++calls;
        if (!refuse) {
            state = LoginItemStatus::enabled;
        }
        return !refuse;
    }
    bool unregisterItem() override
    {
        ++calls;
        if (!refuse) {
            state = LoginItemStatus::notRegistered;
        }
        return !refuse;
    }
    // An answer that comes after the call, as the Background portal's does.
    void answer(LoginItemStatus later)
    {
        state = later;
        statusChanged();
    }
};

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

struct Form
{
    test::ScopedEnv language{"LANGUAGE", nullptr};
    test::ScopedEnv messages{"LC_ALL", "en_US.UTF-8"};
    test::TempTree tree;
    SettingsStore store{QString::fromStdString((tree.root() / "corvane.conf").string())};
    FakeLoginItems loginItems;
    SettingsWindow window{store, loginItems};

    SettingsView& open()
    {
        window.open("Settings");
        settle();
        return *window.form();
    }
    static QString checked(QButtonGroup* group) { return group->checkedButton()->property("value").toString(); }
    static QStringList rowLabels(const SettingsView& view)
    {
        QStringList labels;
        for (const QLabel* label : view.findChildren<QLabel*>()) {
            labels << label->text();
        }
        return labels;
    }
};

TEST(SettingsWindow, OneWindowCentredOnlyAtItsFirstOpening)
{
    Form f;
    QPointer<SettingsView> first = &f.open();
    EXPECT_TRUE(f.window.isVisible());
    EXPECT_EQ(first->width(), SettingsView::kWidth);
    EXPECT_EQ(f.window.windowTitle(), "Settings");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((f.window.geometry().center() - area.center()).manhattanLength(), 6) // (a frame may shift it)
        << "centred: " << f.window.geometry().x() << ',' << f.window.geometry().y() << ' ' << f.window.width() << 'x'
        << f.window.height() << " in " << area.width() << 'x' << area.height();

    // The user moves it and closes it: it only hides; the next opening leaves it where it was, with a new form.
    // The native window itself stays (QWidget::close() would destroy it), so the window manager keeps
    // tracking one window.
    f.window.move(40, 30);
    const auto* native = f.window.windowHandle()->handle();
    f.window.close();
    settle();
    EXPECT_FALSE(f.window.isVisible());
    EXPECT_EQ(f.window.windowHandle()->handle(), native);
    QTest::keyClick(&f.window, Qt::Key_Escape); // (already hidden: nothing)
    f.open();
    f.open(); // two quick openings: still one window
    EXPECT_EQ(f.window.windowHandle()->handle(), native);
    EXPECT_TRUE(f.window.isVisible());
    EXPECT_EQ(f.window.pos(), QPoint(40, 30));
    EXPECT_TRUE(first.isNull()) << "each opening puts a fresh form in";
    EXPECT_EQ(f.window.findChildren<SettingsView*>().size(), 1u);
    EXPECT_EQ(f.window.openings(), 3);
}

TEST(SettingsWindow, TheFormShowsTheStoreAndWritesAtOnce)
{
    Form f;
    SettingsView& view = f.open();
    // Defaults where keys are absent.
    EXPECT_FALSE(view.launchAtLogin()->isChecked());
    EXPECT_EQ(view.language()->currentData().toString(), "system");
    EXPECT_EQ(view.language()->currentText(), "System language");
    EXPECT_EQ(view.language()->count(), 14) << "the system entry, a separator and twelve languages";
    EXPECT_EQ(Form::checked(view.sizes()), "medium");
    EXPECT_EQ(Form::checked(view.positions()), "left");
    EXPECT_TRUE(Form::rowLabels(view).contains("Language"));

    // A size and a placement are stored as picked.
    view.sizes()->button(2)->click();
    view.positions()->button(1)->click();
    EXPECT_EQ(f.store.string(setting::menuBarSize.key), "large");
    EXPECT_EQ(f.store.string(setting::menuBarPosition.key), "custom");

    // A language: its id is stored and the form speaks it at once; the system entry stores "system".
    const int german = view.language()->findData("de");
    ASSERT_GT(german, 1);
    EXPECT_EQ(view.language()->itemText(german), "Deutsch") << "names as written, never translated";
    view.language()->setCurrentIndex(german);
    emit view.language()->activated(german);
    settle();
    EXPECT_EQ(f.store.string(setting::appLanguage.key), "de");
    EXPECT_TRUE(Form::rowLabels(view).contains("Sprache")) << Form::rowLabels(view).join('|').toStdString();
    EXPECT_EQ(view.sizes()->button(2)->text(), "Groß");
    emit view.language()->activated(0);
    settle();
    EXPECT_EQ(f.store.string(setting::appLanguage.key), "system");

    // A change made elsewhere (the file edited by hand) shows at once.
    f.store.setString(setting::menuBarSize.key, "small");
    f.store.setString(setting::appLanguage.key, "ja");
    settle();
    EXPECT_EQ(Form::checked(view.sizes()), "small");
    EXPECT_EQ(view.language()->currentData().toString(), "ja");
    EXPECT_TRUE(Form::rowLabels(view).contains("言語"));
}

TEST(SettingsWindow, ALanguageStoredByHandShowsAsTheLanguageItIsMatchedTo)
{
    Form f;
    SettingsView& view = f.open();
    struct Case
    {
        const char* stored;
        const char* entry;
        const char* label; // the language row's label, in the form's language
    };
    const Case cases[] = {
        {"de-AT", "de", "Sprache"},   {"ja_JP.UTF-8", "ja", "言語"}, {"zh-TW", "zh-Hant", "語言"},
        {"zh-CN", "zh-Hans", "语言"}, {"PT", "pt-BR", "Idioma"},     {"uk", "system", "Language"},
        {"xx", "system", "Language"}, {"", "system", "Language"},
    };
    for (const Case& c : cases) {
        f.store.setString(setting::appLanguage.key, c.stored);
        settle();
        EXPECT_EQ(view.language()->currentData().toString(), c.entry) << c.stored;
        EXPECT_TRUE(Form::rowLabels(view).contains(QString::fromUtf8(c.label)))
            << c.stored << ": " << Form::rowLabels(view).join('|').toStdString();
        EXPECT_EQ(f.store.string(setting::appLanguage.key), c.stored) << "kept as written until the user picks";
    }
    // Picking the entry shown stores its own identifier.
    f.store.setString(setting::appLanguage.key, "de-AT");
    settle();
    const int german = view.language()->currentIndex();
    emit view.language()->activated(german);
    settle();
    EXPECT_EQ(f.store.string(setting::appLanguage.key), "de");
}

TEST(SettingsWindow, SaysWhenChangesCantBeSaved)
{
    test::ScopedEnv language{"LANGUAGE", nullptr};
    test::ScopedEnv messages{"LC_ALL", "en_US.UTF-8"};
    test::TempTree tree;
    // A file where the settings folder should be: no save can succeed.
    tree.write("corvane", "not a folder");
    SettingsStore store(QString::fromStdString((tree.root() / "corvane" / "corvane.conf").string()));
    FakeLoginItems loginItems;
    SettingsWindow window(store, loginItems);
    window.open("Settings");
    settle();
    SettingsView& view = *window.form();
    const int height = view.height();
    EXPECT_TRUE(view.saveProblem()->isHidden()) << "nothing to save yet";

    view.sizes()->button(2)->click();
    settle();
    EXPECT_FALSE(view.saveProblem()->isHidden());
    EXPECT_EQ(view.saveProblem()->text(), "Settings can't be saved; changes last until you quit.");
    EXPECT_FALSE(view.saveProblem()->toolTip().isEmpty()) << "the system's reason";
    EXPECT_GT(view.height(), height) << "the form grows to show it";
    EXPECT_EQ(store.string(setting::menuBarSize.key), "large") << "the change holds for the session";
    store.setString(setting::appLanguage.key, "de");
    settle();
    EXPECT_TRUE(view.saveProblem()->text().startsWith("Die Einstellungen"));

    // Room again: the next change saves everything, and the line goes.
    std::filesystem::remove(tree.root() / "corvane");
    view.sizes()->button(0)->click();
    settle();
    EXPECT_TRUE(view.saveProblem()->isHidden());
    EXPECT_EQ(view.height(), height);
    EXPECT_EQ(SettingsStore(store.filePath()).string(setting::appLanguage.key), "de");
}

TEST(SettingsWindow, TheSizeRowSaysWhyItIsOffWhereThePanelDrawsTheLabelItsOwnWay)
{
    Form f;
    f.store.setString(setting::menuBarSize.key, "small");
    SettingsView& view = f.open();
    const struct
    {
        const char* language;
        LabelDrawing drawing;
        QString note; // empty: the row is on, with no line under it
    } cases[] = {
        {"en", LabelDrawing::image, ""},
        {"en", LabelDrawing::text, "This panel draws the label in its own font, so the size can't be changed here."},
        {"en", LabelDrawing::meter,
         "This panel shows a small meter instead of the label; the figures are in its tooltip."},
        {"en", LabelDrawing::image, ""},
        {"de", LabelDrawing::meter,
         "Dieses Panel zeigt statt des Textes eine kleine Balkenanzeige; die Werte stehen in ihrem Tooltip."},
        {"de", LabelDrawing::text,
         "Dieses Panel zeigt den Text in seiner eigenen Schrift an, daher lässt sich die Größe hier nicht ändern."},
        {"de", LabelDrawing::image, ""},
    };
    std::map<std::string, int> plainHeight;
    for (const auto& c : cases) {
        const std::string what = std::string(c.language) + " " + std::to_string(static_cast<int>(c.drawing));
        f.store.setString(setting::appLanguage.key, c.language);
        settle();
        f.window.setLabelDrawing(c.drawing); // while the window is open, as when another panel takes the item
        settle();
        const bool on = c.note.isEmpty();
        EXPECT_EQ(view.labelDrawing(), c.drawing) << what;
        for (QAbstractButton* button : view.sizes()->buttons()) {
            EXPECT_EQ(button->isEnabled(), on) << what;
            EXPECT_EQ(button->accessibleDescription(), c.note) << what;
        }
        EXPECT_EQ(view.sizeNote()->isVisible(), !on) << what;
        EXPECT_EQ(view.sizeNote()->text(), c.note) << what;
        if (on) {
            plainHeight[c.language] = view.height();
        } else {
            EXPECT_GT(view.height(), plainHeight[c.language]) << what << ": the form grows to show the line";
            EXPECT_GE(view.sizeNote()->height(), view.sizeNote()->heightForWidth(view.sizeNote()->width()))
                << what << ": the whole line shows";
        }
        // The size stays as it was stored, still shown, for a panel that draws the image again.
        EXPECT_EQ(Form::checked(view.sizes()), "small") << what;
        view.sizes()->button(2)->click();
        settle();
        EXPECT_EQ(f.store.string(setting::menuBarSize.key), on ? "large" : "small") << what;
        f.store.setString(setting::menuBarSize.key, "small");
        settle();
    }

    // The next opening's fresh form starts as the panel draws now.
    f.window.setLabelDrawing(LabelDrawing::meter);
    SettingsView& again = f.open();
    EXPECT_FALSE(again.sizes()->button(0)->isEnabled());
    EXPECT_TRUE(again.sizeNote()->isVisible());
}

TEST(SettingsWindow, TheToggleShowsWhatTheServiceReportsAfterEachAttempt)
{
    Form f;
    f.loginItems.state = LoginItemStatus::enabled;
    SettingsView& view = f.open();
    EXPECT_TRUE(view.launchAtLogin()->isChecked());

    // A removal that fails leaves it on; once it works, off.
    f.loginItems.refuse = true;
    view.launchAtLogin()->click();
    EXPECT_TRUE(view.launchAtLogin()->isChecked());
    f.loginItems.refuse = false;
    view.launchAtLogin()->click();
    EXPECT_FALSE(view.launchAtLogin()->isChecked());
    // A registration that fails leaves it off.
    f.loginItems.refuse = true;
    view.launchAtLogin()->click();
    EXPECT_FALSE(view.launchAtLogin()->isChecked());
    // A state other than enabled shows off; a new opening reads the service again.
    f.loginItems.refuse = false;
    f.loginItems.state = LoginItemStatus::requiresApproval;
    EXPECT_FALSE(f.open().launchAtLogin()->isChecked());
    f.loginItems.state = LoginItemStatus::enabled;
    EXPECT_TRUE(f.open().launchAtLogin()->isChecked());
    EXPECT_EQ(f.loginItems.calls, 3);

    // An answer that comes later shows when it comes, on the form on screen only.
    QPointer<SettingsView> earlier = f.window.form();
    f.loginItems.answer(LoginItemStatus::notRegistered);
    EXPECT_FALSE(earlier->launchAtLogin()->isChecked());
    SettingsView& current = f.open();
    EXPECT_TRUE(earlier.isNull());
    f.loginItems.answer(LoginItemStatus::enabled);
    EXPECT_TRUE(current.launchAtLogin()->isChecked());
}

TEST(SettingsWindow, TheKeyboardWalksTheRowsAndPicksWithArrows)
{
    Form f;
    SettingsView& view = f.open();
    QApplication::setActiveWindow(&f.window);
    // It opens at the first row; Tab stops once per row, at the picked segment, and comes round again.
    EXPECT_EQ(QApplication::focusWidget(), view.launchAtLogin());
    const auto tab = [](Qt::Key key = Qt::Key_Tab) {
        QTest::keyClick(QApplication::focusWidget(), key);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(tab(), view.language());
    EXPECT_EQ(tab(), view.sizes()->button(1));
    EXPECT_EQ(tab(), view.positions()->button(0));
    EXPECT_EQ(tab(), view.launchAtLogin());
    EXPECT_EQ(tab(Qt::Key_Backtab), view.positions()->button(0));
    EXPECT_EQ(tab(Qt::Key_Backtab), view.sizes()->button(1));

    QAbstractButton* medium = view.sizes()->button(1);
    QTest::keyClick(medium, Qt::Key_Right);
    EXPECT_EQ(Form::checked(view.sizes()), "large");
    EXPECT_EQ(f.store.string(setting::menuBarSize.key), "large");
    EXPECT_TRUE(view.sizes()->button(2)->hasFocus());
    QTest::keyClick(view.sizes()->button(2), Qt::Key_Right); // the end: stays
    EXPECT_EQ(Form::checked(view.sizes()), "large");
    QTest::keyClick(view.sizes()->button(2), Qt::Key_Left);
    QTest::keyClick(view.sizes()->button(1), Qt::Key_Left);
    EXPECT_EQ(f.store.string(setting::menuBarSize.key), "small");
    // The placement row is a control of its own.
    EXPECT_EQ(Form::checked(view.positions()), "left");
}

TEST(SettingsWindow, FollowsTheDesktopsLightOrDarkPreference)
{
    Form f;
    f.open();
    const auto windowLightness = [&] { return f.window.palette().color(QPalette::Window).lightness(); };
    const bool platformDark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    ASSERT_FALSE(platformDark) << "the offscreen platform's palette is light";
    EXPECT_GE(windowLightness(), 128);
    f.window.setColorScheme(ColorScheme::dark);
    EXPECT_LT(windowLightness(), 128);
    // The form and its controls take the window's colours.
    EXPECT_EQ(f.window.form()->launchAtLogin()->palette().color(QPalette::Window),
              f.window.palette().color(QPalette::Window));
    f.window.setColorScheme(ColorScheme::light);
    EXPECT_GE(windowLightness(), 128);
    f.window.setColorScheme(ColorScheme::noPreference);
    EXPECT_EQ(f.window.palette(), QApplication::palette());
}

// With CORVANE_SCREENSHOTS set to a folder, saves the window in English, Japanese and German on a light and a
// dark palette, for a person to look at. Whatever else, every row's text fits its control.
TEST(SettingsWindow, EveryLanguageFitsOnLightAndDark)
{
    const QString folder = qEnvironmentVariable("CORVANE_SCREENSHOTS");
    Form f;
    f.loginItems.state = LoginItemStatus::enabled;
    for (const LanguageChoice& choice : languageChoices) {
        const QString id = QString::fromLatin1(choice.id);
        f.store.setString(setting::appLanguage.key, id);
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            f.window.setColorScheme(scheme);
            SettingsView& view = f.open();
            for (QButtonGroup* group : {view.sizes(), view.positions()}) {
                for (QAbstractButton* button : group->buttons()) {
                    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
                        << id.toStdString() << ' ' << button->text().toStdString();
                }
            }
            EXPECT_LE(view.width(), SettingsView::kWidth);
            // What a screen reader says for each control: its row's label (and a segment's own word), with
            // its role and state.
            const QStringList rows = Form::rowLabels(view);
            const auto spoken = [](QWidget* control) {
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
                return accessible ? accessible->text(QAccessible::Name) : QString();
            };
            EXPECT_EQ(spoken(view.launchAtLogin()), rows.value(0)) << id.toStdString();
            // A drop-down says its current entry, and is labelled by its row's label.
            EXPECT_EQ(spoken(view.language()), view.language()->currentText());
            QStringList labelledBy;
            for (const auto& [other, relation] :
                 QAccessible::queryAccessibleInterface(view.language())->relations(QAccessible::Label)) {
                labelledBy << other->text(QAccessible::Name);
            }
            EXPECT_EQ(labelledBy, QStringList{rows.value(1)}) << id.toStdString();
            for (QAbstractButton* button : view.sizes()->buttons() + view.positions()->buttons()) {
                const QString name = spoken(button);
                EXPECT_TRUE(name.endsWith(button->text()) && name.size() > button->text().size())
                    << id.toStdString() << ' ' << name.toStdString();
            }
            QAccessibleInterface* picked = QAccessible::queryAccessibleInterface(view.sizes()->checkedButton());
            EXPECT_TRUE(picked->state().checkable && picked->state().checked);
            EXPECT_TRUE(QAccessible::queryAccessibleInterface(view.launchAtLogin())->state().checked);
            if (!folder.isEmpty() && (id == "en" || id == "ja" || id == "de")) {
                const QString name = QStringLiteral("%1/settings-%2-%3.png")
                                         .arg(folder, id, scheme == ColorScheme::dark ? "dark" : "light");
                EXPECT_TRUE(f.window.grab().save(name)) << name.toStdString();
            }
        }
    }
}

} // namespace
} // namespace corvane
