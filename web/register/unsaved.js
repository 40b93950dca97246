// What the disk does not hold yet. A save sends the whole document, and one that fails leaves
// every sale since the last good one in this window alone. So each sale, void and restore also
// goes into the draft at once (small, and saved apart from the document), and stays there until a
// save that holds it is acknowledged; the next start puts back what the document lacks. A failed
// save is tried again while the window is open, and the header says so until one succeeds.

var UNSAVED = new Map(); // sale id → { sale, mark }: changed, and no acknowledged save holds it yet
var changeMark = 0;      // counts the changes of the document
var savedMark = 0;       // the last change that an acknowledged save holds
var failures = 0;        // failed saves since the last good one
var retryT = 0;          // the pending retry
var draftSoon = 0;       // the pending draft save of a sale's change
var lastFailure = "";    // the message of the last failed save, shown again from the header

// After a failure, the next tries come this long after it; then every 30 s.
var RETRY_MS = [2000, 5000, 15000, 30000];

// The program refuses a request body over 40 MiB; a larger document is not sent at all.
var BODY_CAP = 40 * 1024 * 1024;

var NOT_SAVED = "⚠️ לא נשמר — מנסים שוב";
var NOT_SAVED_LARGE = "⚠️ לא נשמר — הקופה גדולה מדי";

// What a failed save means, and what to do about it, as the page can know it.
var SAVE_FAILURES = {
  noAnswer: "השמירה לא הצליחה: התוכנה לא עונה. לא סוגרים את החלון הזה: הוא ינסה לשמור שוב לבד. " +
    "אם זה נמשך, פותחים את התוכנה שוב מהסמל שלה.",
  refused: "השמירה לא הצליחה: התוכנה לא הצליחה לשמור את השינויים בקובץ. לא סוגרים את החלון הזה: " +
    "הוא ינסה לשמור שוב לבד. כדאי לבדוק שיש מקום פנוי במחשב, ולשמור קובץ גיבוי (🛟 גיבוי).",
  large: "השמירה לא הצליחה: הקופה גדולה מדי לשמירה אחת (יותר מ-40 MB). המכירות החדשות נשמרות " +
    "בינתיים בנפרד ולא יאבדו. מעבירים עכשיו חודשים ישנים לארכיון, ואחר כך הקופה נשמרת שוב.",
};

function markChange() { return ++changeMark; }

// Something changed since the last acknowledged save.
function unsaved() { return changeMark > savedMark; }

// A sale this window made, voided or restored: it reaches the draft in the next task, once the
// sale's cart is emptied, so the draft never holds a paid cart beside its sale.
function ownSale(s) {
  UNSAVED.set(s.id, { sale: s, mark: markChange() });
  if (!draftSoon) draftSoon = setTimeout(function () { draftSoon = 0; sendDraft(false); }, 0);
}

function unsavedSales() {
  var list = [];
  UNSAVED.forEach(function (u) { list.push(u.sale); });
  return list;
}

// The document was replaced (a restored backup, a wipe, the sample): the sales kept for it belong
// to the document that went, and none may come back into the new one at the next start.
function forgetUnsaved() {
  UNSAVED.clear();
  draftSent = null;
  sendDraft(false);
}

// At start: the sales and flags of the draft that the stored document lacks go back into it, and
// together with those this window changed before the document came (they are in D no longer), they
// wait for the next save.
function putBackUnsaved(draft) {
  var kept = (draft ? draft.sales : []).concat(unsavedSales());
  UNSAVED.clear();
  var changed = Core.putBack(D, kept);
  changed.forEach(ownSale);
  // A draft that held sales is written again, whatever they held: one already in the document
  // might otherwise come back into another document later.
  if (draft && draft.sales.length) draftSent = null;
  if (changed.length) save(true);
}

// The body of the save, or a failure of its own when the program would refuse it for its size.
function tooLarge(body) {
  if (body.size <= BODY_CAP) return null;
  var e = new Error(SAVE_FAILURES.large);
  e.large = true;
  return e;
}

function failureKind(e) {
  if (e.large) return "large";
  return e.status === 0 ? "noAnswer" : "refused";
}

function showUnsaved(text) {
  var mark = $("unsaved");
  mark.hidden = !text;
  mark.textContent = text || "";
}

// A save that held every change up to `upTo` was acknowledged.
function savedUpTo(upTo) {
  if (upTo > savedMark) savedMark = upTo;
  var dropped = false;
  UNSAVED.forEach(function (u, id) {
    if (u.mark <= upTo) {
      UNSAVED.delete(id);
      dropped = true;
    }
  });
  if (dropped) sendDraft(false);
  clearTimeout(retryT);
  retryT = 0;
  if (failures) Base.toast("✓ נשמר. כל המכירות בקובץ.");
  failures = 0;
  lastFailure = "";
  showUnsaved("");
}

function saveFailed(e) {
  var kind = failureKind(e);
  var text = SAVE_FAILURES[kind];
  failures++;
  // The first failure of a run is told in full; the tries after it only keep the header's mark.
  if (text !== lastFailure) Base.toast(text, null, true);
  lastFailure = text;
  showUnsaved(kind === "large" ? NOT_SAVED_LARGE : NOT_SAVED);
  clearTimeout(retryT);
  retryT = 0;
  // A document too large stays too large until it changes: the next change tries again.
  if (kind !== "large") retryT = setTimeout(retrySave, RETRY_MS[Math.min(failures, RETRY_MS.length) - 1]);
}

// A retry sends the draft too, in case it failed with the save.
function retrySave() {
  retryT = 0;
  sendDraft(false);
  sendSave(false);
}

function wireUnsaved() {
  $("unsaved").addEventListener("click", function () {
    if (lastFailure) Base.toast(lastFailure, null, true);
  });
}
