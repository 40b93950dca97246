// The day-closing dialog: today's takings, the seller's count of the drawer set against what
// should be in it, and the day report printed or saved with that count.

function closingCount() { return Core.cashCount(D, RF, $("zCount").value); }

function drawCount() {
  var c = closingCount();
  var out = $("zLine");
  if (!c) {
    out.textContent = "";
    return;
  }
  var part = function (l) { return h("span", {}, esc(l[0] + ": ") + h("b", {}, esc(l[1]))); };
  var diff = h("b", { class: c.diff < 0 ? "short" : c.diff > 0 ? "over" : "exact" }, esc(c.lines[2][1]));
  out.innerHTML = part(c.lines[0]) + " · " + part(c.lines[1]) + " · " + diff;
}

// The count goes with the report only when one was typed.
function countedNow() {
  var c = closingCount();
  return c ? c.counted : undefined;
}

function openClosing(text) {
  $("zText").textContent = text;
  $("zCount").value = "";
  drawCount();
  Base.open("zDlg");
}

function wireClosing() {
  $("zCount").addEventListener("input", drawCount);
  $("zPrint").addEventListener("click", function () {
    var counted = countedNow();
    Base.close("zDlg");
    printReport(D, RF, RT, false, counted);
  });
  $("zPdf").addEventListener("click", function () {
    var counted = countedNow();
    Base.close("zDlg");
    savePdf(D, counted);
  });
}
