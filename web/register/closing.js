// The day-closing dialog: today's takings, the seller's count of the drawer set against what
// should be in it, and the day report printed or saved with that count.

function closingCount() { return Core.cashCount(D, RF, $("zCount").value); }

// What is wrong with the typed count, or "" when it is a count or nothing was typed.
function countFault() {
  var v = $("zCount").value;
  var bad = $("zCount").validity.badInput;
  if (v.trim() === "" && !bad) return "";
  var n = Number(v);
  if (bad || !Number.isFinite(n)) return "זה לא נראה כמו סכום.";
  if (n < 0) return "סכום שנספר לא יכול להיות שלילי.";
  return closingCount() ? "" : "הסכום גדול מדי.";
}

function drawCount() {
  var out = $("zLine");
  var fault = countFault();
  var c = fault ? null : closingCount();
  $("zCount").setAttribute("aria-invalid", fault ? "true" : "false");
  if (!c) {
    out.innerHTML = fault ? h("span", { class: "short" }, fault) : "";
    return;
  }
  var row = function (l, cls) { return h("tr", { class: cls }, h("th", {}, l[0]), h("td", {}, l[1])); };
  var tone = c.diff < 0 ? "short" : c.diff > 0 ? "over" : "exact";
  out.innerHTML = h("table", { class: "zTbl" },
    h("tbody", {}, row(c.lines[0]), row(c.lines[1]), row(c.lines[2], "zDiff " + tone)));
}

// The count goes with the report only when one was typed; undefined when none, null when what was
// typed is no count (the report is then refused).
function countedNow() {
  if (countFault()) return null;
  var c = closingCount();
  return c ? c.counted : undefined;
}

function openClosing(text) {
  $("zText").textContent = text;
  $("zCount").value = "";
  drawCount();
  Base.open("zDlg");
}

// Runs the report with the count, or, when the count is no count, says so and keeps the dialog.
function withCount(run) {
  var counted = countedNow();
  if (counted === null) {
    Base.toast(countFault(), null, true);
    $("zCount").focus();
    return;
  }
  Base.close("zDlg");
  run(counted);
}

function wireClosing() {
  $("zCount").addEventListener("input", drawCount);
  $("zPrint").addEventListener("click", function () {
    withCount(function (counted) { printReport(D, RF, RT, false, counted); });
  });
  $("zPdf").addEventListener("click", function () {
    withCount(function (counted) { savePdf(D, counted); });
  });
}
