// The page around the browser build: the canvas, the keys and mouse it hands the program, the
// workspace kept in the browser's storage, and the buttons to open, download and reset files.
"use strict";
(function () {
  const workspace = "/work";
  const seed = "/seed";
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  const status = document.getElementById("status");
  const params = new URLSearchParams(location.search);

  // Events wait here until the program takes them at its next wait or poll.
  const queue = [];
  let wake = null;
  let idle = false;
  let ended = false;
  let lastSync = 0;
  let syncing = false;
  let syncAgain = false;

  function push(kind, numbers, text) {
    queue.push({ kind, numbers, text });
    if (wake) { const w = wake; wake = null; w(); }
  }

  // Keys the browser would take for itself (F1 help, F5 reload, Tab focus, Ctrl-W, Ctrl-N ...)
  // stay with the program while the page has focus.
  const modifierKeys = new Set(["Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock", "NumLock"]);
  document.addEventListener("keydown", (e) => {
    if (e.target instanceof HTMLSelectElement || e.target instanceof HTMLInputElement) return;
    if (e.key === "Control") { push(5, [1, 0, 0, 0]); e.preventDefault(); return; }
    if (modifierKeys.has(e.key)) return;
    e.preventDefault();
    push(0, [e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0, e.shiftKey ? 1 : 0, 0], e.key);
  }, true);
  document.addEventListener("keyup", (e) => {
    if (e.key === "Control") push(5, [0, 0, 0, 0]);
  }, true);

  // The mouse moves relatively under pointer lock, counted in pixels of the 640 x 400 screen.
  canvas.addEventListener("click", () => {
    canvas.focus();
    if (document.pointerLockElement !== canvas && canvas.requestPointerLock) canvas.requestPointerLock();
  });
  document.addEventListener("mousemove", (e) => {
    if (document.pointerLockElement !== canvas) return;
    const box = canvas.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return;
    push(1, [Math.round(e.movementX * 640000 / box.width), Math.round(e.movementY * 400000 / box.height), 0, 0]);
  });
  canvas.addEventListener("mousedown", (e) => {
    if (document.pointerLockElement === canvas) push(2, [e.button, 0, 0, 0]);
  });
  document.addEventListener("mouseup", (e) => {
    if (document.pointerLockElement === canvas) push(3, [e.button, 0, 0, 0]);
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  // The largest whole-step scale of the 4:3 picture that fits the page.
  function fit() {
    const stage = document.getElementById("stage");
    const scale = Math.max(1, Math.floor(Math.min(stage.clientWidth / 640, stage.clientHeight / 480)));
    canvas.style.width = 640 * scale + "px";
    canvas.style.height = 480 * scale + "px";
  }
  window.addEventListener("resize", fit);

  // ---- the workspace ------------------------------------------------------------------------
  function isDirectory(path) { return FS.isDir(FS.stat(path).mode); }
  function listFiles(directory, prefix, into) {
    for (const name of FS.readdir(directory)) {
      if (name === "." || name === "..") continue;
      const path = directory + "/" + name;
      if (isDirectory(path)) listFiles(path, prefix + name + "/", into);
      else into.push(prefix + name);
    }
    return into;
  }
  function copyTree(from, to) {
    for (const name of FS.readdir(from)) {
      if (name === "." || name === "..") continue;
      const source = from + "/" + name, target = to + "/" + name;
      if (isDirectory(source)) { FS.mkdirTree(target); copyTree(source, target); }
      else FS.writeFile(target, FS.readFile(source));
    }
  }
  function removeTree(directory, keep) {
    for (const name of FS.readdir(directory)) {
      if (name === "." || name === "..") continue;
      const path = directory + "/" + name;
      if (isDirectory(path)) { removeTree(path, false); } else FS.unlink(path);
    }
    if (!keep) FS.rmdir(directory);
  }
  // Saves what changed into the browser's storage, at most one sync at a time.
  function persist(done) {
    if (syncing) { syncAgain = true; if (done) setTimeout(() => persist(done), 50); return; }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      lastSync = performance.now();
      if (error) status.textContent = "Cannot keep files in this browser: " + error;
      if (syncAgain) { syncAgain = false; persist(); }
      if (done) done(error);
    });
  }
  function refreshList() {
    const select = document.getElementById("files");
    const chosen = select.value;
    select.textContent = "";
    for (const name of listFiles(workspace, "", []).sort()) {
      const option = document.createElement("option");
      option.value = option.textContent = name;
      select.appendChild(option);
    }
    if (chosen) select.value = chosen;
  }
  document.getElementById("files").addEventListener("focus", refreshList);
  document.getElementById("files").addEventListener("mousedown", refreshList);
  document.getElementById("download").addEventListener("click", () => {
    const name = document.getElementById("files").value;
    if (!name) return;
    const bytes = FS.readFile(workspace + "/" + name);
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = name.split("/").pop();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    canvas.focus();
  });
  // Files from the disk go into the workspace's folder under their names in capitals, as the
  // program spells the files it makes; the program's lists show them the next time they open.
  document.getElementById("open").addEventListener("change", async (e) => {
    const names = [];
    for (const file of e.target.files) {
      const name = file.name.toUpperCase();
      FS.writeFile(workspace + "/" + name, new Uint8Array(await file.arrayBuffer()));
      names.push(name);
    }
    e.target.value = "";
    persist();
    refreshList();
    status.textContent = names.length ? "Opened " + names.join(", ") : "";
    canvas.focus();
  });
  document.getElementById("reset").addEventListener("click", () => {
    if (!confirm("Put the gallery back? Every file of this workspace in this browser is deleted and the page starts again.")) return;
    removeTree(workspace, true);
    leaving = true;
    persist(() => location.reload());
  });
  document.getElementById("fullscreen").addEventListener("click", async () => {
    await document.documentElement.requestFullscreen();
    if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock();
    canvas.focus();
  });
  window.addEventListener("pagehide", () => persist());
  // A save made just before a long wait reaches the storage too.
  setInterval(() => { if (idle && !syncing && performance.now() - lastSync > 2000) persist(); }, 1000);
  // Leaving the page while the program runs would drop what an editor holds unsaved: the browser
  // asks first (the program's own Esc paths ask about saving).
  let leaving = false;
  window.addEventListener("beforeunload", (e) => {
    if (ended || leaving) return;
    e.preventDefault();
    e.returnValue = "";
  });

  // ---- what the program calls --------------------------------------------------------------
  const korvand = {
    takeEvent() { const e = queue.shift(); if (e) korvand.taken++; return e; },
    waitForEvent(ms) {
      if (queue.length) return Promise.resolve();
      idle = true;
      return new Promise((resolve) => {
        const timer = setTimeout(() => { wake = null; resolve(); }, ms);
        wake = () => { clearTimeout(timer); resolve(); };
      }).then(() => { idle = false; });
    },
    showPicture(rgba, width, height) {
      if (canvas.width !== width || canvas.height !== height) { canvas.width = width; canvas.height = height; }
      context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    },
    cells: { text: "", attributes: "" },
    showCells(text, attributes) { korvand.cells = { text, attributes }; },
    // At each wait: what was saved goes to the browser's storage within a second.
    tick() { if (performance.now() - lastSync > 1000) persist(); },
    clockOption() { return params.get("clock") || ""; },
    ended(code) {
      ended = true;
      persist();
      status.textContent = "The program has ended (" + code + "). Reload the page to start it again.";
    },
    taken: 0,
    // For tests and automation: the program waits for input with nothing left to take.
    idle() { return idle && queue.length === 0 && !syncing; },
    syncing() { return syncing; },
    hasEnded() { return ended; },
    advance(ms) { push(4, [ms, 0, 0, 0]); },
    leaveQuietly() { leaving = true; },
    push,
    persist,
    listFiles() { return listFiles(workspace, "", []).sort(); },
  };

  window.Module = {
    korvand,
    preRun: [() => {
      FS.mkdir(workspace);
      FS.mount(IDBFS, {}, workspace);
      addRunDependency("workspace");
      FS.syncfs(true, (error) => {
        if (error) status.textContent = "This browser keeps no files: " + error;
        // A first visit (or one after a reset) starts with the gallery and the start-up files.
        if (FS.readdir(workspace).length <= 2) copyTree(seed, workspace);
        removeRunDependency("workspace");
      });
    }],
    onRuntimeInitialized() { status.textContent = ""; refreshList(); fit(); },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  window.addEventListener("load", fit);
  fit();
  canvas.focus();
})();
