// The lint of the page scripts: a small rule set that catches the mistakes a page without a build
// step makes easily: an undeclared name, an unused one, a loose comparison. The register's scripts are linted joined, as the page runs them.
"use strict";
const browser = {
  window: "readonly", document: "readonly", fetch: "readonly", setTimeout: "readonly",
  clearTimeout: "readonly", setInterval: "readonly", Blob: "readonly", Element: "readonly",
  performance: "readonly", location: "readonly", Event: "readonly", Intl: "readonly",
  BroadcastChannel: "readonly", TextEncoder: "readonly", console: "readonly",
  requestAnimationFrame: "readonly",
};
const rules = {
  "no-undef": "error",
  "no-unused-vars": ["error", { vars: "all", args: "none", caughtErrors: "none" }],
  eqeqeq: "error",
};

module.exports = [
  {
    files: ["web/core.js"],
    languageOptions: { sourceType: "script", globals: { ...browser, module: "writable" } },
    rules: { ...rules, "no-unused-vars": ["error", { vars: "local", args: "none", caughtErrors: "none" }] },
  },
  {
    // Joined after core.js in the pages; under Node it loads core.js itself.
    files: ["web/core_archive.js"],
    languageOptions: { sourceType: "script", globals: { ...browser, Core: "writable", module: "writable", require: "readonly" } },
    rules: { ...rules, "no-unused-vars": ["error", { vars: "local", args: "none", caughtErrors: "none" }] },
  },
  {
    files: ["web/base.js"],
    languageOptions: { sourceType: "script", globals: { ...browser, Core: "readonly" } },
    rules: { ...rules, "no-unused-vars": ["error", { vars: "local", args: "none", caughtErrors: "none" }] },
  },
  {
    // The joined page script; its top-level names are the page's own, so an unused one is dead.
    files: ["**/gen/page.js"],
    languageOptions: { sourceType: "script", globals: { ...browser, Core: "readonly", Base: "readonly", TOKEN: "readonly" } },
    rules,
  },
];
