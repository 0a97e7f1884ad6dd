// The dental settings: the access code, the one table behind the dialogs'
// limits and the job checks' fault ranges, the field rules (choices,
// rounding, VFRGEGE shown + 1), and in the headless backend the dialogs
// accepted and cancelled, the NC positions in record 14, the parameter
// menu left without a choice or with OK, the view and connector settings.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DentalTestSupport.h"
#include "dental/DentalJobFile.h"
#include "dental/DentalProject.h"
#include "dental/DentalSettingsDialog.h"
#include "dental/DentalWorkspace.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "nc/DinIsoSettings.h"
#include "support/Headless.h"

namespace quor {
namespace {

// Checks the dental settings from plain functions up to whole dialogs. The first tests need no
// screen: they compare typed codes, walk the dialog field tables and pass values through the load
// and store rules. The dialog tests queue keys or clicks first and then call the dialog, which
// uses up the script and returns, so a script has to be queued before the call it serves. What a
// dialog did is then read from the job passed in, from the parameter records and, for the view
// settings, from the global project table.
TEST(DentalSettings, AccessCodeComparedInFull) {
    const struct {
        const char* text;
        // The refused texts include one digit too few, one digit too many and a leading blank
        // before the right digits, so neither a prefix compare nor a conversion to a number would
        // pass.
        bool open;
    } cases[] = {{"807961", true}, {"807960", false}, {"", false},        {"80796", false},
                 {"8079610", false}, {"ABCDEF", false}, {" 807961", false}};
    for (const auto& c : cases) EXPECT_EQ(DentalAccessCodeMatches(c.text), c.open) << c.text;
}

// Every dialog limit lies inside the fault range of the job checks, and the
// fault column is the range the .PAT reader refuses outside of.
TEST(DentalSettings, DialogLimitsInsideTheFaultRanges) {
    for (TDentalDialog d : {TDentalDialog::Material, TDentalDialog::Roughing, TDentalDialog::Finishing,
                            TDentalDialog::FineFinishing}) {
        for (const TDentalDialogField& f : DentalDialogFields(d)) {
            // The limits of an I16Less1 field are in shown units, one above the stored value,
            // while the fault range applies to the stored one. A shown minimum of 1 is therefore
            // tested as 0.
            const f64 lo = f.store == TDentalFieldStore::I16Less1 ? f.min - 1 : f.min;
            const f64 hi = f.store == TDentalFieldStore::I16Less1 ? f.max - 1 : f.max;
            // Bool fields skip the limit check but still take part in the key lookup below.
            if (f.store != TDentalFieldStore::Bool) {
                EXPECT_FALSE(DentalValueRefused(f.fault, lo)) << f.offset;
                EXPECT_FALSE(DentalValueRefused(f.fault, hi)) << f.offset;
            }
            bool keyed = false;
            // The dialog table and the job file keys meet through the field's offset in the job. A
            // dialog field without a key fails, and so does one whose key names another range,
            // because the dialog and the file reader would then disagree on what is valid.
            for (const TDentalJobKey& k : kDentalJobKeys)
                if (k.offset == f.offset) {
                    keyed = true;
                    EXPECT_EQ(k.range, f.fault) << k.key;
                }
            EXPECT_TRUE(keyed) << f.offset;
        }
    }
    // Pins the size of the roughing table, so a field added or removed there needs this number
    // changed too.
    EXPECT_EQ(DentalDialogFields(TDentalDialog::Roughing).size(), 20u);
}

// Finds a dialog field by its offset in the job, so the tests don't depend on the order of the
// table.
const TDentalDialogField& FieldAt(TDentalDialog d, i16 offset) {
    for (const TDentalDialogField& f : DentalDialogFields(d))
        if (f.offset == offset) return f;
    // Static because a reference to it is returned. After a miss the test runs on with this zeroed
    // field, so the first failure reported is the one that counts.
    static TDentalDialogField none{};
    ADD_FAILURE() << offset;
    return none;
}

TEST(DentalSettings, FieldRules) {
    TDentalJobParams job = test::FactoryDentalJob();
    const TDentalDialogField& gege = FieldAt(TDentalDialog::Roughing, kDjVFRGEGE);
    job.VFRGEGE = 0;
    EXPECT_EQ(DentalFieldValue(job, gege), 1.0f);
    StoreDentalField(job, gege, 1.0f);
    // The unary plus makes a temporary value, so the check's reference parameters don't bind to
    // the struct member itself.
    EXPECT_EQ(+job.VFRGEGE, 0);
    StoreDentalField(job, gege, 2.0f);
    EXPECT_EQ(+job.VFRGEGE, 1);
    // This choice is shown as 1 or 2 and stored as 0 or 1, and reading it back must give the shown
    // number again.
    const TDentalDialogField& rec = FieldAt(TDentalDialog::Roughing, kDjFREIREC);
    StoreDentalField(job, rec, 2.0f);
    EXPECT_EQ(+job.FREIREC, 1);
    EXPECT_EQ(DentalFieldValue(job, rec), 2.0f);
    StoreDentalField(job, rec, 1.0f);
    EXPECT_EQ(+job.FREIREC, 0);
    // Integers and choices rounded, and kept inside the dialog's range.
    StoreDentalField(job, FieldAt(TDentalDialog::Roughing, kDjVFRAPPR), 12.6f);
    // 12.6 goes up to 13 and 2.4 below goes down to 2, which tells rounding to the nearest from
    // cutting off or always rounding up.
    EXPECT_EQ(+job.VFRAPPR, 13);
    StoreDentalField(job, FieldAt(TDentalDialog::Roughing, kDjVVERFAH), 2.4f);
    EXPECT_EQ(+job.VVERFAH, 2);
    // 1e30 fits no integer field, and converting it directly would be undefined, so the limit has
    // to be applied before the conversion. The upper limit 199 remains.
    StoreDentalField(job, FieldAt(TDentalDialog::Finishing, kDjSCHWZNR), 1e30f);
    EXPECT_EQ(+job.SCHWZNR, 199);
    // A float field keeps its fraction: 42.5 is stored unrounded.
    StoreDentalField(job, FieldAt(TDentalDialog::Finishing, kDjSCHBAAB), 42.5f);
    EXPECT_EQ(+job.SCHBAAB, 42.5f);
}

class DentalSettingsDialogs : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The view takes the screen up to a right column 176 pixels wide. On a screen 1280 wide
        // that column starts at 1104, and the menu clicks at x 1149 and 1262 fall into it.
        ViewLeft = 0;
        ViewTop = 0;
        ViewRight = i16(ScreenWidth - 176);
        ViewBottom = ScreenHeight;
        RightColumnLeft = i16(ScreenWidth - 176);
        NewParamBlock();
        DefaultAllParams();
        job_ = test::FactoryDentalJob();
    }
    void TearDown() override {
        // The project table is a global that one test fills, so it is dropped here before the next
        // test can see it.
        DentalProjectTable.reset();
        HeadlessTest::TearDown();
    }
    // Returns the whole record as raw bytes, so a comparison also notices changes in fields the
    // test doesn't name.
    static std::string Record(i16 n) {
        const i32 size = ParamRecordSize(n);
        std::string bytes(std::size_t(size), '\0');
        ReadParamRecord(n, bytes.data(), size);
        return bytes;
    }
    TDentalJobParams job_;
};

// A click held for a few polls: a press seen held leaves no latched click
// behind for the dialog the menu entry opens.
std::string HeldClick(int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    return "move " + at + "\nwait 30\ndown left " + at + "\npolls 3\nup left " + at + "\nwait 60\n";
}

TEST_F(DentalSettingsDialogs, AccessPromptTyped) {
    const struct {
        const char* script;
        bool open;
    } cases[] = {{"polls 20\ntext 807961\nkey Enter\n", true},
                 {"polls 20\ntext 807960\nkey Enter\n", false},
                 {"polls 20\ntext 807961\nkey Esc\n", false}};
    for (const auto& c : cases) {
        Script(c.script);
        EXPECT_EQ(DentalAccessPrompt(job_, false), c.open) << c.script;
        // An empty script shows that the prompt took all its input; leftover keys would run into
        // the next case.
        EXPECT_TRUE(Backend().ScriptEmpty());
    }
}

TEST_F(DentalSettingsDialogs, CancelledDialogsLeaveTheJob) {
    const std::string before = test::JobBytes(job_);
    for (auto* dialog : {&MaterialDialog, &RoughingDialog, &FinishingDialog, &FineFinishingDialog}) {
        // The first field is changed and confirmed before Esc, so a dialog that wrote each field
        // straight into the job would fail the byte comparison.
        Script("polls 20\ntext 0.5\nkey Enter\nkey Esc\n");
        EXPECT_FALSE(dialog(job_));
        EXPECT_EQ(test::JobBytes(job_), before);
    }
}

TEST_F(DentalSettingsDialogs, FinishingAcceptedWithANewPathDistance) {
    // Slot 3, length kept, cell kept, strategy kept, border kept, distance 55.
    Script("polls 20\ntext 3\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntext 55\n"
           "png finishing-dialog.png\nkey Enter\n");
    const TDentalJobParams before = job_;
    EXPECT_TRUE(FinishingDialog(job_));
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_EQ(+job_.SCHWZNR, 3);
    EXPECT_EQ(+job_.SCHBAAB, 55.0f);
    EXPECT_EQ(+job_.SCHVERF, +before.SCHVERF);
    EXPECT_EQ(+job_.RELSAUF, +before.RELSAUF);
    EXPECT_TRUE(Exists(RunPath("finishing-dialog.png")));
}

TEST_F(DentalSettingsDialogs, NcPositionsIntoRecordFourteen) {
    Script("polls 20\ntext 11\nkey Enter\ntext -12\nkey Enter\ntext 13\nkey Enter\ntext 14\nkey Enter\n"
           "text 15\nkey Enter\n");
    const std::string before = Record(kDinIsoSettingsRecord);
    EXPECT_TRUE(NcPositionsDialog());
    const std::string after = Record(kDinIsoSettingsRecord);
    const struct {
        int at;
        f32 value;
    } want[] = {{0, 11}, {4, -12}, {12, 13}, {16, 14}, {20, 15}};
    std::string expected = before;
    for (const auto& w : want) std::memcpy(expected.data() + w.at, &w.value, 4);
    EXPECT_EQ(after, expected);
    Script("polls 20\ntext 99\nkey Enter\nkey Esc\n");
    EXPECT_FALSE(NcPositionsDialog());
    EXPECT_EQ(Record(kDinIsoSettingsRecord), after);
}

// Finishing accepted inside the menu, then the menu closed without a
// choice: record 75 stays, the working copy keeps the change; OK (entry 11)
// stores it.
TEST_F(DentalSettingsDialogs, MenuStoresOnlyOnOk) {
    // Record 75 gets a known content first, so a store that comes too early shows up as a
    // difference.
    WriteDentalJobRecord(job_);
    const std::string stored = Record(kDentalJobParamRecord);
    TDentalJobParams work = job_;
    const std::string finishing = "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntext 61\nkey Enter\n";
    // Entry 6 (Finishing), the close button and entry 11 (OK) of the menu at
    // the right edge.
    Script("polls 20\n" + HeldClick(1149, 208) + finishing + "polls 20\n" + HeldClick(1262, 79));
    const bool firstResult = DentalParameterMenu(work);
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_FALSE(firstResult);
    // The menu returned false, yet the accepted dialog has already changed the caller's copy. A
    // caller can't take false to mean an untouched job.
    EXPECT_EQ(+work.SCHBAAB, 61.0f);
    EXPECT_EQ(Record(kDentalJobParamRecord), stored);
    // Entries are 21 pixels apart: entry 6 is clicked at 208, so entry 11 is at 208 + 5 * 21 =
    // 313. The working copy still holds 61, so OK alone is enough to store it.
    Script("polls 20\n" + HeldClick(1149, 313));
    EXPECT_TRUE(DentalParameterMenu(work));
    TDentalJobParams back{};
    ReadDentalJobRecord(back);
    EXPECT_EQ(+back.SCHBAAB, 61.0f);
}

TEST_F(DentalSettingsDialogs, ViewAndConnectorSettings) {
    DentalProjectTable = std::make_unique<TDentalProjectTable>();
    // Table and job start with the same preview cell, so a difference can only come from the
    // dialog.
    DentalProjectTable->previewCell = job_.PREVCELL;
    bool changed = false;
    Script("polls 20\nkey Enter\ntext 7.5\nkey Enter\ntext 0.2\nkey Enter\ntext 1.5\nkey Enter\n");
    ASSERT_TRUE(DentalViewSettingsDialog(job_, changed));
    EXPECT_EQ(+job_.TURNSTEP, 7.5f);
    EXPECT_EQ(+job_.PREVCELL, 0.2f);
    EXPECT_EQ(+job_.PLACEVAL, 1.5f);
    EXPECT_EQ(DentalProjectTable->turnStep, 7.5f);
    EXPECT_EQ(DentalProjectTable->previewCell, 0.2f);
    // The flag is compared with whether the cell really differs from the factory value, so the
    // test holds even if that default becomes 0.2.
    EXPECT_EQ(changed, job_.PREVCELL != test::FactoryDentalJob().PREVCELL);
    // Unlike the dialogs inside the parameter menu, this one writes record 75 itself when
    // accepted.
    TDentalJobParams stored{};
    ReadDentalJobRecord(stored);
    EXPECT_EQ(+stored.TURNSTEP, 7.5f);

    // The bare Enter keeps the third field; the other four get new values.
    Script("polls 20\ntext 2\nkey Enter\ntext 8\nkey Enter\nkey Enter\ntext -1.5\nkey Enter\ntext 0.3\nkey Enter\n");
    ConnectorSettingsDialog(job_);
    EXPECT_EQ(+job_.CONNDIAM, 2.0f);
    EXPECT_EQ(+job_.CONNSEGS, 8);
    EXPECT_EQ(+job_.CONNZOFF, -1.5f);
    EXPECT_EQ(+job_.CONNEXT, 0.3f);
    ReadDentalJobRecord(stored);
    EXPECT_EQ(+stored.CONNZOFF, -1.5f);
    const std::string before = test::JobBytes(job_);
    // The call's result isn't used here, so the unchanged job bytes are the evidence that Esc
    // discarded the 9.
    Script("polls 20\ntext 9\nkey Enter\nkey Esc\n");
    ConnectorSettingsDialog(job_);
    EXPECT_EQ(test::JobBytes(job_), before);
}

}  // namespace
}  // namespace quor
