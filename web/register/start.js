// The page's frame and start: the tabs, every handler attached, the empty register drawn, and
// then the stored one.

// ---- Tabs ----

function currentTab() {
  var on = document.querySelector('input[name="tab"]:checked');
  return on ? on.value : "pos";
}

function showPane(t) {
  var panes = document.querySelectorAll(".pane");
  for (var i = 0; i < panes.length; i++) panes[i].hidden = panes[i].getAttribute("data-p") !== t;
}

function tab(t) {
  var radio = document.querySelector('input[name="tab"][value="' + t + '"]');
  if (radio) radio.checked = true;
  showPane(currentTab());
  draw();
}

function draw() {
  var t = currentTab();
  if (t === "pos") drawSales();
  else if (t === "pr") drawProducts();
  else if (t === "rep") drawReports();
  else drawSettings();
}

function folder() {
  Base.api("/api/folder", {}).catch(function () {});
}

// The message after a file was written into the output folder, with its folder button.
function savedInFolder(what) {
  Base.toast(what + ' נשמר בתיקייה "מסמכים\\' + "__TITLE__" + '".', [{ label: "📁 לתיקייה", run: folder }]);
}

function wireFrame() {
  document.querySelector(".tabs").addEventListener("change", function (e) {
    if (e.target.name === "tab") tab(e.target.value);
  });
  $("updTop").addEventListener("click", function () {
    Base.showAbout(false);
    Base.checkUpdates(true);
  });
  $("aboutBtn").addEventListener("click", function () { Base.showAbout(false); });
}

wireFrame();
wireSales();
wireProducts();
wireSettings();
wireReceipt();
wireCustomer();
wireBackups();
wireReports();
wireExport();
wireWaiting();
wireScanner();
wireClosing();
wireUnsaved();
wireArchive();
draw();

// Runs once this window works the register (working_window.js).
function loadRegister() {
  Base.start("__TITLE__: מוצרים בכפתורים גדולים, לחיצה מוסיפה לסל, ותשלום במזומן (עם חישוב עודף), באשראי או באפליקציה. יש מעקב מלאי, ביטול מכירה, ודוח סגירת יום. מתאים לדוכן, ליריד, למכירה סינית ולחנות קטנה.",
    { firstRunDone: firstRunDone }, readAtStart()).then(function (state) {
    setDocument(Core.normalizeAll(state.data));
    restoreDraft(state.draft);
    putBackUnsaved(Core.draft(state.draft));
    draw();
    encodeAhead(openArchive());
    drawProductsAhead();
    drawReportsAhead();
  }, function (e) {
    Base.toast(e.message, null, true);
  });
}

claimRegister(loadRegister);
