/*
 * Builds an in-memory card table and fits it with the same hooks the File Operation sub-page
 * installs, so tests exercise those rules without the page itself. The constructor declares the
 * columns and attaches handlers for insert, new record, edit, card-number change, post, after-post
 * and after-delete, then creates the data set. It creates the data set last, so every handler is
 * in place before any row exists. The handlers share state kept in the fixture: the number saved
 * when an edit starts, a loading flag that turns the duplicate check off, the row limit, and
 * counters that record how often the post and delete hooks ran. Error messages go to a
 * TScriptedPrompts, either the fixture's own or one the test passes in.
 */
#pragma once

#include "common/my_simple_dataset.h"
#include "common/scripted_prompts.h"
#include "workspace/card_file_page.h"

// The card list of the File Operation sub-page with the table rules its
// owner installs: at most MaxRows rows, new rows with user code "00", card
// numbers cut to their last eight characters, no two rows with one number.
struct TCardTableFixture {
    // Used only when no TScriptedPrompts is passed in. The default constructor binds Prompts to
    // this one.
    TScriptedPrompts OwnPrompts;
    // Where the hooks' messages go: the fixture's own, or a test's.
    TScriptedPrompts &Prompts;
    // The card table itself. Tests reach it directly to call Insert, Edit, Post and the other
    // data-set methods.
    TMySimpleADODataset Query_Access;
    // The card number the current row had when Edit started. The duplicate check compares against
    // it to decide whether the number changed.
    QString FSaveCardNo;
    // While true, the before-post hook returns at once, so rows are posted with no duplicate
    // search.
    bool FLoadingAccess = false;
    int MaxRows = 1000;
    int AfterPostCount = 0;
    int AfterDeleteCount = 0;

    TCardTableFixture() : TCardTableFixture(OwnPrompts) {}
    explicit TCardTableFixture(TScriptedPrompts &Messages) : Prompts(Messages)
    {
        DeclareAccessTable(Query_Access);
        Query_Access.BeforeInsert = [this](TMySimpleADODataset &ds) {
            // Refuses once the table already holds MaxRows rows. With 1000 rows, the 1001st Insert
            // is stopped before any new record appears.
            if (ds.RecordCount() >= MaxRows)
                Prompts.ShowErrorAbort(QStringLiteral("The card count must be less than 1000!"));
        };
        // Each new record starts with user code "00" before the caller sets anything.
        Query_Access.OnNewRecord = [](TMySimpleADODataset &ds) {
            ds.FieldByName(QStringLiteral("UserCode")).SetAsString(QStringLiteral("00"));
        };
        // Runs when an edit begins and keeps the number as it was. The duplicate search is then
        // skipped for an edit that leaves the number alone; otherwise the row would find its own
        // number.
        Query_Access.AfterEdit = [this](TMySimpleADODataset &ds) {
            FSaveCardNo = ds.FieldByName(QStringLiteral("CardNo")).AsString();
        };
        // Keeps only the last eight characters. For example, "123456789" becomes "23456789" and
        // "011111111" becomes "11111111".
        Query_Access.FieldByName(QStringLiteral("CardNo")).OnChange = [](TField &f) {
            const QString s = f.AsString();
            if (s.size() > 8)
                f.SetAsString(s.right(8));
        };
        Query_Access.BeforePost = [this](TMySimpleADODataset &ds) {
            if (FLoadingAccess)
                return;
            const QString cardNo = ds.FieldByName(QStringLiteral("CardNo")).AsString();
            // Inserted rows are always checked. Edited rows are checked only when their number
            // differs from the one saved at edit start.
            if (ds.State() == dsInsert || cardNo != FSaveCardNo) {
                if (ds.UnderFindRecord(QStringLiteral("CardNo"), cardNo, QString(), QString())) {
                    Prompts.ShowError(QStringLiteral("This card No. already exist!"));
                    // The user has already seen the message, so the post is stopped without a
                    // second error.
                    SilentAbort();
                }
            }
        };
        Query_Access.AfterPost = [this](TMySimpleADODataset &) { ++AfterPostCount; };
        Query_Access.AfterDelete = [this](TMySimpleADODataset &) { ++AfterDeleteCount; };
        Query_Access.CreateDataSet();
    }

    // Inserts and posts one row, so every hook, including the duplicate check, runs as for a
    // user's entry.
    void AddCard(const QString &CardNo, const QString &UserCode = QStringLiteral("00"))
    {
        Query_Access.Insert();
        Query_Access.FieldByName(QStringLiteral("CardNo")).SetAsString(CardNo);
        Query_Access.FieldByName(QStringLiteral("UserCode")).SetAsString(UserCode);
        Query_Access.Post();
    }

    QString CardNo() const { return Query_Access.FieldByName(QStringLiteral("CardNo")).AsString(); }

    // Collects the card number of each row in view order. It reads row values by index rather than
    // by stepping the cursor.
    QStringList CardNos()
    {
        QStringList result;
        for (int row = 0; row < Query_Access.RecordCount(); ++row)
            result << Query_Access.ViewValue(row, Query_Access.FieldByName(QStringLiteral("CardNo")).Index()).toString();
        return result;
    }
};
