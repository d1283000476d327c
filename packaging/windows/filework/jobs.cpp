// The jobs: install, uninstall, and finishing or undoing one that was stopped.
#include "internal.h"

#include <shellapi.h>

#include <algorithm>

namespace filework {

namespace {

// Removes RECORDS from FOLDER where they are ours, through the claims CLAIMS already holds for
// some; files not ours stay. Gives the records that are ours and stayed, and why, in LEFT.
void RemoveOwned(const std::wstring& folder, const std::vector<Record>& records,
                 std::vector<Claim>* claims, std::vector<Record>& left,
                 std::vector<std::wstring>& why) {
    for (const auto& record : records) {
        Claim claim;
        if (claims != nullptr) {
            for (auto& held : *claims) {
                if (held.found == Found::Ours && SameText(held.path, Join(folder, record.name))) {
                    claim = std::move(held);
                    held.found = Found::Missing;
                }
            }
        }
        if (claim.found != Found::Ours) {
            claim = ClaimFile(folder, record);
        }
        std::wstring reason;
        if (claim.found == Found::Ours) {
            reason = DeleteClaimed(claim);
        } else if (claim.found == Found::Failed) {
            reason = claim.reason;
        }
        if (!reason.empty()) {
            left.push_back(record);
            why.push_back(reason);
        }
    }
    for (const auto& sub : FoldersOf(records)) {
        RemoveEmptyFolder(folder, sub);
    }
}

// Claims each of RECORDS in FOLDER, so that nothing else can open them until they go. Gives ""
// or the outcome that stops the job (another program holds one, or it cannot be opened), with
// every claim let go.
std::optional<Outcome> ClaimAll(const std::wstring& folder, const std::vector<Record>& records,
                                std::vector<Claim>& claims, const wchar_t* verb) {
    for (const auto& record : records) {
        Claim claim = ClaimFile(folder, record);
        if (claim.found == Found::Failed) {
            claims.clear();
            Outcome outcome;
            outcome.code = claim.shared ? kExitHeld : kExitRefused;
            outcome.message =
                L"Non è possibile " + std::wstring(verb) + L" " +
                (claim.shared ? claim.path +
                                    L": il file è aperto da un altro programma (ad esempio "
                                    L"un antivirus o un programma di backup)."
                              : claim.reason);
            return outcome;
        }
        if (claim.found == Found::Ours) {
            claims.push_back(std::move(claim));
        }
    }
    return std::nullopt;
}

// The job after its switch (the list names the new version): the new uninstaller, the entries,
// then the older version goes, the journal last.
Outcome Finish(const std::wstring& folder, const Journal& journal, const Entry& caller,
               std::vector<Claim>* claims) {
    Outcome outcome;
    const bool allUsers = IsAllUsers(journal.kind);
    std::vector<std::wstring> why;
    // The uninstaller, drafted in the work folder before the switch.
    if (const Record* uninstaller = Find(journal.added, kUninstaller)) {
        const auto there = MeasureFile(folder, kUninstaller);
        if (!there || !SameContent(*there, *uninstaller)) {
            const auto draft = MeasureFile(WorkFolder(folder), kUninstaller);
            const std::wstring replaced =
                draft && SameContent(*draft, *uninstaller)
                    ? Replace(Join(WorkFolder(folder), kUninstaller), Join(folder, kUninstaller))
                    : Join(folder, kUninstaller) + L": manca la nuova versione del file.";
            if (!replaced.empty()) {
                // The list names the new uninstaller: the job stays for the next run to finish.
                outcome.code = kExitIncomplete;
                outcome.message = L"Restano da completare:\r\n" + replaced;
                return outcome;
            }
        }
    }
    Entry entry = caller;
    entry.name = journal.name.empty() ? caller.name : journal.name;
    entry.publisher = journal.publisher.empty() ? caller.publisher : journal.publisher;
    entry.sizeKiB = journal.sizeKiB;
    Installation installation = NewInstallation(journal);
    // The list as the switch wrote it, or as a run stopped after it left it: its link too.
    if (const auto listed = ReadList(folder)) {
        installation.link = listed->link;
    }
    if (auto failed = WriteEntries(folder, installation, entry); !failed.empty()) {
        why.push_back(failed);
    }
    if (!entry.shortcut.empty()) {
        const auto before = installation.link;
        if (auto failed = PlaceShortcut(folder, installation, entry.shortcut,
                                        Join(Join(folder, installation.slot), kProgram),
                                        {journal.link, before}, journal.link ? L"" : folder);
            !failed.empty()) {
            why.push_back(failed);
        }
    }
    std::vector<Record> left;
    RemoveOwned(folder, journal.removed, claims, left, why);
    if (!left.empty()) {
        // The older version's files that stayed remain the installation's, for the next job.
        Installation kept = installation;
        kept.files.insert(kept.files.end(), left.begin(), left.end());
        if (auto failed = WriteList(folder, kept); !failed.empty()) {
            why.push_back(failed);
        }
        RecordInEntry(allUsers, kept);
    }
    if (auto failed = RemoveWorkFolder(folder, allUsers); !failed.empty()) {
        why.push_back(failed);
    }
    if (!why.empty()) {
        outcome.code = kExitIncomplete;
        outcome.message = L"Corvessa " + journal.version + L" è installato in " + folder +
                          L", ma restano questi file:\r\n" + JoinLines(why);
    }
    return outcome;
}

// Undoes a job before its switch: the new version's files go, then the work folder, the journal
// last.
Outcome Undo(const std::wstring& folder, const Journal& journal) {
    Outcome outcome;
    std::vector<Record> left;
    std::vector<std::wstring> why;
    std::vector<Record> slotFiles = Without(journal.added, {Record{kUninstaller, 0, {}}});
    RemoveOwned(folder, slotFiles, nullptr, left, why);
    RemoveEmptyFolder(folder, journal.slot);
    if (!why.empty()) {
        outcome.code = kExitRefused;
        outcome.message = L"Non è possibile annullare l'installazione interrotta di Corvessa " +
                          journal.version + L":\r\n" + JoinLines(why);
        return outcome;
    }
    if (auto failed = RemoveWorkFolder(folder, IsAllUsers(journal.kind)); !failed.empty()) {
        outcome.code = kExitRefused;
        outcome.message = failed;
    }
    return outcome;
}

// The folder in FOLDER for VERSION: one that is neither there nor named by the list.
std::wstring ChooseSlot(const std::wstring& folder, const std::wstring& version,
                        const std::vector<Record>& listed) {
    for (int n = 1; n < 100; ++n) {
        const std::wstring slot = n == 1 ? version : version + L"-" + std::to_wstring(n);
        const bool named = std::any_of(listed.begin(), listed.end(), [&](const Record& r) {
            return StartsWith(r.name, slot + L"\\");
        });
        if (!Exists(Join(folder, slot)) && !named) {
            return slot;
        }
    }
    return {};
}

Outcome Refusal(const std::wstring& message) {
    Outcome outcome;
    outcome.code = kExitRefused;
    outcome.message = message;
    return outcome;
}

// Whether the job of JOURNAL in FOLDER has made its switch: the list names its version.
bool Switched(const std::wstring& folder, const Journal& journal) {
    const auto list = ReadList(folder);
    return list && list->kind == journal.kind && list->version == journal.version &&
           SameText(list->slot, journal.slot);
}

}  // namespace

Outcome Recover(const std::wstring& folder, const Entry& caller) {
    Outcome outcome;
    const Pending pending = ReadPending(folder, caller.allUsers);
    switch (pending.state) {
        case Pending::None:
            return outcome;
        case Pending::Foreign:
            return Refusal(pending.why);
        case Pending::Leftover:
            if (auto failed = RemoveWorkFolder(folder, caller.allUsers); !failed.empty()) {
                return Refusal(failed);
            }
            return outcome;
        case Pending::Job:
            break;
    }
    const Journal& journal = pending.journal;
    const bool switched = Switched(folder, journal);
    RemoveDrafts(folder, kListDraft);
    outcome = switched ? Finish(folder, journal, caller, nullptr) : Undo(folder, journal);
    outcome.recovered =
        L"L'installazione di Corvessa " + journal.version + L" in " + folder +
        (switched ? L", interrotta, è stata completata." : L", interrotta, è stata annullata.");
    if (outcome.code != kExitDone) {
        outcome.recovered = L"L'installazione di Corvessa " + journal.version + L" in " + folder +
                            L", interrotta, non è stata " +
                            (switched ? L"completata." : L"annullata.");
    }
    return outcome;
}

namespace {

// Whether the job an earlier run left in FOLDER, if any, is over: a job completed with files
// left (named in what it recovered) counts, as its list keeps them for the next job.
bool RecoveredOrNone(Outcome& outcome, const std::wstring& folder) {
    if (outcome.code == kExitIncomplete && !Exists(WorkFolder(folder))) {
        outcome.recovered += L"\r\n" + outcome.message;
        outcome.code = kExitDone;
        outcome.message.clear();
    }
    return outcome.code == kExitDone;
}

// Finishes or undoes, first, the job of ENTRY's kind that an earlier run left unfinished wherever
// it is (the entry's mark names its folder: a first install into a folder of the user's has no
// other trace), then one left in FOLDER.
Outcome RecoverEverywhere(const std::wstring& folder, const Entry& entry) {
    Outcome outcome;
    const std::wstring anchored = AnchoredFolder(entry.allUsers);
    for (const std::wstring& place : {anchored, folder}) {
        if (place.empty() || (&place == &anchored && SameFile(place, folder))) {
            continue;
        }
        const Outcome there = Recover(place, entry);
        outcome.code = there.code;
        outcome.message = there.message;
        outcome.recovered += there.recovered;
        if (!RecoveredOrNone(outcome, place)) {
            break;
        }
    }
    return outcome;
}

}  // namespace

namespace {

// The new version as the setup unpacked it (PAYLOAD\program and PAYLOAD\uninstall.exe), measured
// as the list will record it.
struct Payload {
    std::wstring source;              // PAYLOAD\program
    std::vector<std::wstring> names;  // its files, as paths inside it, sorted
    std::vector<Record> files;        // the same, measured
    std::wstring uninstallerPath;
    Record uninstaller;
};

// Measures the new version in FOLDER into PAYLOAD. Gives "" or why it cannot be installed.
std::wstring MeasurePayload(const std::wstring& folder, Payload& payload) {
    payload.source = Join(folder, L"program");
    ListFiles(payload.source, L"", payload.names);
    std::sort(payload.names.begin(), payload.names.end());
    if (payload.names.empty()) {
        return L"L'installazione è incompleta: manca " + payload.source + L".";
    }
    for (const auto& name : payload.names) {
        auto record = MeasureFile(payload.source, name);
        if (!record) {
            return L"L'installazione è incompleta: non si legge " + Join(payload.source, name) +
                   L".";
        }
        payload.files.push_back(*record);
    }
    payload.uninstallerPath = Join(folder, kUninstaller);
    const auto uninstaller = MeasureFile(folder, kUninstaller);
    if (!uninstaller) {
        return L"L'installazione è incompleta: manca " + payload.uninstallerPath + L".";
    }
    payload.uninstaller = *uninstaller;
    return {};
}

// Reads into OLD the installation in FOLDER that ENTRY's version replaces: only the setup's own
// of ENTRY's kind and this user's, never a newer one, and only where its uninstaller is the one
// its list records. Gives "" or why it is not replaced.
std::wstring ReadReplaced(const std::wstring& folder, const Entry& entry, const Payload& payload,
                          std::optional<Installation>& old) {
    const std::wstring kind = KindName(entry.allUsers);
    if (IsFolder(folder)) {
        old = ReadInstallation(folder, kind, payload.names);
        if (const std::wstring unreadable = ListUnreadable(folder); !unreadable.empty()) {
            return L"Non è possibile leggere l'elenco dei file installati " + unreadable;
        }
        if (Exists(Join(folder, kList)) && !old) {
            return L"In " + folder + L" c'è un elenco " + kList +
                   L" che non è di un'installazione di Corvessa " +
                   (entry.allUsers ? L"per tutti gli utenti." : L"per l'utente attuale.");
        }
        if (old && old->kind != kind) {
            return L"In " + folder + L" c'è un'installazione di Corvessa dell'altro tipo.";
        }
        if (const std::wstring theirs = old ? AnotherUsers(*old, folder) : std::wstring();
            !theirs.empty()) {
            return theirs;
        }
        if (old) {
            RemoveDrafts(folder, kListDraft);
        }
    }
    for (const std::wstring& installed :
         {old ? old->version : std::wstring(), ReadValue(entry.allUsers, L"DisplayVersion")}) {
        if (IsNewer(installed, entry.version)) {
            return L"È già installata una versione più recente di Corvessa (" + installed +
                   L"), che questa installazione (" + entry.version + L") non sostituisce.";
        }
    }
    if (old) {
        const Record* recorded = Find(old->files, kUninstaller);
        const auto there = MeasureFile(folder, kUninstaller);
        if (Exists(Join(folder, kUninstaller)) &&
            (!recorded || !there || !SameContent(*there, *recorded))) {
            return Join(folder, kUninstaller) +
                   L" non è il file che l'installazione vi ha scritto.";
        }
    }
    return {};
}

// What the job will do, into JOURNAL: PAYLOAD's version in a slot of its own in FOLDER, and
// OLD's files that it does not keep going. Gives "" or why not.
std::wstring PlanJob(const std::wstring& folder, const Entry& entry, const Payload& payload,
                     const std::optional<Installation>& old, Journal& journal) {
    journal.kind = KindName(entry.allUsers);
    journal.version = entry.version;
    journal.name = entry.name;
    journal.publisher = entry.publisher;
    journal.sizeKiB = entry.sizeKiB;
    journal.slot = ChooseSlot(folder, entry.version, old ? old->files : std::vector<Record>{});
    if (journal.slot.empty()) {
        return L"In " + folder + L" non c'è posto per la cartella della versione " + entry.version +
               L".";
    }
    for (auto record : payload.files) {
        record.name = Join(journal.slot, record.name);
        if (folder.size() + 1 + record.name.size() > kLongestShortPath) {
            return L"Il percorso " + Join(folder, record.name) + L" supererebbe i " +
                   std::to_wstring(kLongestShortPath) +
                   L" caratteri che Windows consente: scegliere una cartella con un percorso più "
                   L"corto.";
        }
        journal.added.push_back(record);
    }
    journal.added.push_back(payload.uninstaller);
    if (old) {
        journal.removed = Without(old->files, journal.added);
        journal.link = old->link;
    }
    return {};
}

// Makes FOLDER (each folder it made added to MADE), protected where it is all users', then sets
// the job's mark and writes its journal: from here on a stop is finished or undone. Gives "" or
// why not, with the mark and the work folder gone again.
std::wstring BeginJob(const std::wstring& folder, const Entry& entry, const Journal& journal,
                      std::vector<std::wstring>& made) {
    if (auto why = MakeFolders(folder, &made); !why.empty()) {
        return L"Non è possibile scrivere nella cartella " + why;
    }
    if (entry.allUsers) {
        if (auto why = ProtectFolder(folder); !why.empty()) {
            return L"Non è possibile proteggere la cartella " + why;
        }
    }
    const std::string journalText = JournalText(journal);
    const std::wstring work = WorkFolder(folder);
    if (auto why = SetAnchor(entry.allUsers, AnchorText(journalText, folder)); !why.empty()) {
        return L"Non è possibile scrivere nel registro: " + why;
    }
    std::wstring why = MakeFolders(work);
    if (why.empty()) {
        why = WriteNewFile(Join(work, kJournalDraft), journalText);
    }
    if (why.empty()) {
        why = Replace(Join(work, kJournalDraft), Join(work, kJournal));
    }
    if (!why.empty()) {
        RemoveWorkFolder(folder, entry.allUsers);
        return L"Non è possibile scrivere nella cartella " + why;
    }
    return {};
}

// The new version, whole, in its slot in FOLDER, and its uninstaller in the work folder. Gives ""
// or why not.
std::wstring CopyNewVersion(const std::wstring& folder, const Payload& payload,
                            const Journal& journal) {
    const std::wstring slot = Join(folder, journal.slot);
    for (size_t i = 0; i < payload.names.size(); ++i) {
        const std::wstring target = Join(slot, payload.names[i]);
        if (auto why = MakeFolders(Parent(target)); !why.empty()) {
            return why;
        }
        if (auto why =
                CopyChecked(Join(payload.source, payload.names[i]), target, journal.added[i]);
            !why.empty()) {
            return why;
        }
    }
    return CopyChecked(payload.uninstallerPath, Join(WorkFolder(folder), kUninstaller),
                       payload.uninstaller);
}

// Holds, in CLAIMS, what goes once the new version takes over: no other program can open it
// meanwhile. Gives the outcome that stops the job where another program has one of them, or
// OLD's uninstaller, open.
std::optional<Outcome> ClaimReplaced(const std::wstring& folder, const Journal& journal,
                                     const std::optional<Installation>& old,
                                     std::vector<Claim>& claims) {
    auto stopped = ClaimAll(folder, journal.removed, claims, L"sostituire");
    if (const Record* replaced = old ? Find(old->files, kUninstaller) : nullptr;
        !stopped && replaced != nullptr) {
        // The uninstaller is replaced, not held: it must only be free.
        std::vector<Claim> probe;
        stopped = ClaimAll(folder, {*replaced}, probe, L"sostituire");
    }
    if (stopped) {
        claims.clear();
    }
    return stopped;
}

// The switch: FOLDER's list names the new version, in one step. Gives "" or why not.
std::wstring Switch(const std::wstring& folder, const Journal& journal) {
    const std::wstring work = WorkFolder(folder);
    std::wstring why = WriteNewFile(Join(work, kList), Utf8(ListText(NewInstallation(journal))));
    return why.empty() ? Replace(Join(work, kList), Join(folder, kList)) : why;
}

}  // namespace

Outcome Install(const std::wstring& folder, const std::wstring& payload, const Entry& entry) {
    Outcome outcome = RecoverEverywhere(folder, entry);
    if (outcome.code != kExitDone) {
        return outcome;
    }
    // A refusal changes nothing, whether or not Corvessa is installed there: the folders the job
    // made go again, as does what it wrote before it was refused.
    std::vector<std::wstring> made;
    const auto tidy = [&] {
        for (auto folderMade = made.rbegin(); folderMade != made.rend(); ++folderMade) {
            RemoveEmptyFolder(*folderMade);
        }
    };
    auto refuse = [&](const std::wstring& message) {
        tidy();
        outcome.code = kExitRefused;
        outcome.message = message + L"\r\nNon è stato modificato nulla.";
        return outcome;
    };
    // One job, one folder: an installation of this kind elsewhere is not moved here.
    std::wstring why = InstalledElsewhere(folder, entry.allUsers);
    if (!why.empty()) {
        return refuse(ElsewhereRefusal(why));
    }
    Payload newVersion;
    std::optional<Installation> old;
    Journal journal;
    why = MeasurePayload(payload, newVersion);
    if (why.empty()) {
        why = ReadReplaced(folder, entry, newVersion, old);
    }
    if (why.empty()) {
        why = PlanJob(folder, entry, newVersion, old, journal);
    }
    if (why.empty()) {
        why = BeginJob(folder, entry, journal, made);
    }
    if (!why.empty()) {
        return refuse(why);
    }
    if (why = CopyNewVersion(folder, newVersion, journal); !why.empty()) {
        Undo(folder, journal);
        return refuse(L"Non è stato possibile scrivere " + why);
    }
    std::vector<Claim> claims;
    if (auto stopped = ClaimReplaced(folder, journal, old, claims)) {
        Undo(folder, journal);
        tidy();
        outcome.code = stopped->code;
        outcome.message = stopped->message + L"\r\nL'installazione presente resta com'è.";
        return outcome;
    }
    if (why = Switch(folder, journal); !why.empty()) {
        claims.clear();
        Undo(folder, journal);
        return refuse(L"Non è stato possibile scrivere " + why);
    }
    const Outcome finished = Finish(folder, journal, entry, &claims);
    outcome.code = finished.code;
    outcome.message = finished.message;
    outcome.program = Join(Join(folder, journal.slot), kProgram);
    return outcome;
}

namespace {

// Finishes or undoes what an earlier run left before FOLDER's installation goes: a job of ENTRY's
// kind elsewhere, then one in FOLDER. A work folder that no job of the setup's left is not the
// installation's: it stays, named, and the installation goes without it. An update stopped after
// its switch is not finished only to be removed (finishing it would put a new uninstaller in the
// place of the one that runs): its older version's files, given in STOPPED, go with the new one's,
// and its work folder with them. Gives whether the uninstall goes on; OUTCOME says what was
// recovered, or why not.
bool RecoverForUninstall(const std::wstring& folder, const Entry& entry, Outcome& outcome,
                         std::vector<Record>& stopped) {
    if (const std::wstring anchored = AnchoredFolder(entry.allUsers);
        !anchored.empty() && !SameFile(anchored, folder)) {
        outcome = Recover(anchored, entry);
        if (!RecoveredOrNone(outcome, anchored)) {
            return false;
        }
    }
    const Pending pending = ReadPending(folder, entry.allUsers);
    if (pending.state == Pending::Foreign) {
        outcome.recovered += pending.why;
    } else if (pending.state == Pending::Job && Switched(folder, pending.journal)) {
        stopped = pending.journal.removed;
        outcome.recovered += L"L'installazione di Corvessa " + pending.journal.version + L" in " +
                             folder + L", interrotta, viene rimossa con il resto.";
    } else {
        const Outcome here = Recover(folder, entry);
        outcome.code = here.code;
        outcome.message = here.message;
        outcome.recovered += here.recovered;
        return RecoveredOrNone(outcome, folder);
    }
    return true;
}

// Keeps what stayed of INSTALLATION in FOLDER (LEFT, and its uninstaller) an installation, with
// its list and its entry, for the next uninstall; the entry's icon no longer names a program that
// is gone. Adds to WHY what could not be written.
void KeepWhatStayed(const std::wstring& folder, bool allUsers, const Installation& installation,
                    const std::vector<Record>& left, std::vector<std::wstring>& why) {
    Installation rest = installation;
    rest.files = left;
    const Record* ownUninstaller = Find(installation.files, kUninstaller);
    if (ownUninstaller != nullptr) {
        rest.files.push_back(*ownUninstaller);
    }
    if (auto failed = WriteList(folder, rest); !failed.empty()) {
        why.push_back(failed);
    }
    if (EntryNames(allUsers, folder)) {
        RecordInEntry(allUsers, rest);
        if (!Exists(Join(Join(folder, installation.slot), kProgram)) && ownUninstaller != nullptr) {
            SetEntryIcon(allUsers, Join(folder, kUninstaller));
        }
    }
}

// What goes once INSTALLATION's program in FOLDER is gone: its entries (the Start menu entry
// before the one that tells where it points), the work folder of an update that was STOPPED, then
// the uninstaller and the list. The uninstaller that RUNSHERE is left for RemoveWhenEnded, which
// takes it only while the list names it alone. Adds to WHY what stays.
void RemoveTheRest(const std::wstring& folder, const Entry& entry, const Installation& installation,
                   bool stopped, bool runsHere, std::vector<Claim>& claims,
                   std::vector<std::wstring>& why) {
    if (EntryNames(entry.allUsers, folder)) {
        RemoveShortcut(installation, folder, entry.shortcut);
        RemoveEntry(entry.allUsers);
    }
    if (stopped) {
        RemoveWorkFolder(folder, entry.allUsers);
    }
    const Record* ownUninstaller = Find(installation.files, kUninstaller);
    if (runsHere && ownUninstaller != nullptr) {
        Installation rest = installation;
        rest.files = {*ownUninstaller};
        if (auto failed = WriteList(folder, rest); !failed.empty()) {
            why.push_back(failed);
        }
        return;
    }
    if (ownUninstaller != nullptr) {
        std::vector<Record> left;
        RemoveOwned(folder, {*ownUninstaller}, &claims, left, why);
    }
    Handle list = OpenToDelete(folder, kList);
    if (list.Valid()) {
        DeleteOpened(list);
    }
    RemoveEmptyFolder(folder);
}

}  // namespace

Outcome Uninstall(const std::wstring& folder, const Entry& entry, const std::wstring& uninstaller) {
    Outcome outcome;
    std::vector<Record> stopped;
    if (!RecoverForUninstall(folder, entry, outcome, stopped)) {
        return outcome;
    }
    auto refuse = [&](const std::wstring& message) {
        outcome.code = kExitRefused;
        outcome.message = message;
        return outcome;
    };
    const std::wstring kind = KindName(entry.allUsers);
    const auto installation = ReadInstallation(folder, kind);
    if (!installation || installation->kind != kind) {
        const std::wstring unreadable = ListUnreadable(folder);
        return refuse(unreadable.empty()
                          ? L"In " + folder +
                                L" non c'è un'installazione di Corvessa: non viene rimosso nulla."
                          : L"Non è possibile leggere l'elenco dei file installati " + unreadable +
                                L"\r\nCorvessa resta installato com'è.");
    }
    if (const std::wstring theirs = AnotherUsers(*installation, folder); !theirs.empty()) {
        return refuse(theirs);
    }
    RemoveDrafts(folder, kListDraft);
    const bool runsHere = !uninstaller.empty() && SameFile(uninstaller, Join(folder, kUninstaller));
    const Record* ownUninstaller = Find(installation->files, kUninstaller);
    // The program's files, the uninstaller apart: it goes last, so that whatever stays keeps an
    // uninstall command that works.
    std::vector<Record> files = Without(installation->files, {Record{kUninstaller, 0, {}}});
    for (const auto& record : stopped) {
        if (!Find(files, record.name) && !SameText(record.name, kUninstaller)) {
            files.push_back(record);
        }
    }
    // Every file of its own is held before anything changes: one that another program holds, or
    // that cannot be removed, stops the uninstall here.
    std::vector<Claim> claims;
    std::vector<Record> held = files;
    if (!runsHere && ownUninstaller != nullptr) {
        held.push_back(*ownUninstaller);
    }
    if (auto refused = ClaimAll(folder, held, claims, L"rimuovere")) {
        outcome.code = refused->code;
        outcome.message = refused->message + L"\r\nCorvessa resta installato com'è.";
        return outcome;
    }
    std::vector<Record> left;
    std::vector<std::wstring> why;
    RemoveOwned(folder, files, &claims, left, why);
    if (!left.empty()) {
        KeepWhatStayed(folder, entry.allUsers, *installation, left, why);
    } else {
        RemoveTheRest(folder, entry, *installation, !stopped.empty(), runsHere, claims, why);
    }
    if (!why.empty()) {
        outcome.code = kExitIncomplete;
        outcome.message = L"Corvessa non è stato rimosso del tutto da " + folder +
                          L": restano questi file.\r\n" + JoinLines(why);
    }
    return outcome;
}

void RemoveWhenEnded(DWORD process, const std::wstring& folder) {
    Handle running(OpenProcess(SYNCHRONIZE, FALSE, process));
    if (running.Valid()) {
        WaitForSingleObject(running.value, INFINITE);
    }
    // Only an uninstall that completed leaves a list that names the uninstaller alone.
    const auto installation = ReadList(folder);
    if (!installation || installation->files.size() != 1 ||
        !SameText(installation->files.front().name, kUninstaller)) {
        return;
    }
    for (int attempt = 0; attempt < 50; ++attempt) {
        Claim claim = ClaimFile(folder, installation->files.front());
        if (claim.found == Found::Ours) {
            DeleteClaimed(claim);
        }
        if (claim.found != Found::Failed || !claim.shared) {
            break;
        }
        Sleep(100);
    }
    if (!Exists(Join(folder, kUninstaller))) {
        Handle list = OpenToDelete(folder, kList);
        if (list.Valid()) {
            DeleteOpened(list);
        }
        RemoveDrafts(folder, kListDraft);
        RemoveEmptyFolder(folder);
    }
}

int RunElevated(const std::wstring& program, const std::wstring& parameters) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.lpVerb = L"runas";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info) || info.hProcess == nullptr) {
        return ERROR_CANCELLED;
    }
    const Handle process(info.hProcess);
    WaitForSingleObject(process.value, INFINITE);
    DWORD code = kExitRefused;
    GetExitCodeProcess(process.value, &code);
    return static_cast<int>(code);
}

}  // namespace filework
