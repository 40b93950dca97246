// The page's start: every handler is attached, the empty register drawn, and then the stored one.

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
wireBackups();
wireReports();
wireExport();
wireWaiting();
wireScanner();
wireClosing();
wireUnsaved();
wireArchive();
draw();

// Runs once this window works the register (windows.js).
function loadRegister() {
  Base.start("__TITLE__: מוצרים בכפתורים גדולים, לחיצה מוסיפה לסל, ותשלום במזומן (עם חישוב עודף), באשראי או באפליקציה. יש מעקב מלאי, ביטול מכירה, ודוח סגירת יום. מתאים לדוכן, ליריד, למכירה סינית ולחנות קטנה.",
    { firstRunDone: firstRunDone }).then(function (state) {
    D = Core.normalizeAll(state.data);
    restoreDraft(state.draft);
    putBackUnsaved(Core.draft(state.draft));
    draw();
    encodeAhead();
    openArchive();
  }, function (e) {
    Base.toast(e.message, null, true);
  });
}

claimRegister(loadRegister);
