'use strict';
// Starts the game in the page: turns the address's query into the game's options, fetches the
// files those options name, and shows the game's state to whoever drives the page.
(() => {
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');

  // Query keys handed to the game as "--key value". Anything else in the address (a tag added by
  // whoever shared the link) is left alone, so it can never stop the game from starting.
  const VALUE_OPTIONS = ['seed', 'fixed-dt', 'autoplay', 'screen', 'frames'];
  // Query keys naming a file by URL: the page fetches it and gives the game its own copy.
  const FILE_OPTIONS = {script: '/run/script.txt', settings: '/run/settings.json'};

  const linkfall = {
    // "loading" until the game has started, "started" while it plays, "ended" once a script or
    // autoplay run is over, "failed" when the page could not start it (see `error`).
    state: 'loading',
    error: '',
    firstFrameMs: null,
    // When the game first showed each thing it names ("board": the board, as the loading curtain
    // begins to lift), in milliseconds from navigation.
    shownMs: {},
    startedMs: null,
    // The copy of the saved game to the browser's storage: "idle" before the first, "copying",
    // then "stored" or "failed" (with `storageError`), each ending counted.
    storage: 'idle',
    storageError: '',
    storedCopies: 0,
    failedCopies: 0,
    dump() {
      return JSON.parse(window.Module.ccall('linkfall_dump', 'string', [], []));
    },
  };
  window.linkfall = linkfall;

  function setState(name) {
    if (linkfall.state === 'failed') return;
    linkfall.state = name;
    if (name === 'started' && linkfall.startedMs === null) {
      linkfall.startedMs = performance.now();
      keepOfflineCopy();
    }
    window.dispatchEvent(new CustomEvent('linkfallstate', {detail: name}));
    followTheme();
  }

  function fail(message) {
    if (linkfall.state === 'failed') return;
    linkfall.error = String(message);
    setState('failed');
    loading.classList.add('failed');
    loading.setAttribute('aria-label', 'Linkfall could not start');
    console.error('linkfall: ' + linkfall.error);
  }

  globalThis.linkfallOnState = setState;
  globalThis.linkfallOnStorage = (what, error) => {
    linkfall.storage = what;
    linkfall.storageError = error || '';
    if (what === 'stored') ++linkfall.storedCopies;
    if (what === 'failed') ++linkfall.failedCopies;
  };
  globalThis.linkfallOnShown = (what) => {
    if (!(what in linkfall.shownMs)) linkfall.shownMs[what] = performance.now();
  };
  globalThis.linkfallOnFirstFrame = () => {
    if (linkfall.firstFrameMs === null) linkfall.firstFrameMs = performance.now();
    loading.hidden = true;
    followTheme();
  };

  // The page around the game (the safe areas' margins, the phone's status bar) takes the colour of
  // the game's background, which changes with its theme: looked up once the game draws, at each
  // change of state, and after each touch or click (how a player changes the theme).
  const themeColor = document.querySelector('meta[name="theme-color"]');
  function followTheme() {
    if (linkfall.state === 'failed' || linkfall.state === 'loading' && linkfall.firstFrameMs === null) return;
    let color;
    try {
      color = linkfall.dump().theme.negative;
    } catch (e) {
      return;
    }
    if (!/^#[0-9A-Fa-f]{6}$/.test(color) || color === themeColor.content) return;
    document.documentElement.style.background = document.body.style.background = color;
    themeColor.content = color;
  }
  function followThemeSoon() {
    requestAnimationFrame(() => requestAnimationFrame(followTheme));
  }
  for (const kind of ['touchend', 'mouseup']) window.addEventListener(kind, followThemeSoon, {passive: true});

  // A link may carry a script or settings only from this page's own site: settings name the
  // servers the game talks to, and a link from elsewhere must not be able to send a player's
  // cash-out requests to a server of its choosing.
  function ownAddress(name, address) {
    const url = new URL(address, location.href);
    if (url.origin !== location.origin) throw new Error(name + ' must come from ' + location.origin + ', not ' + url.origin);
    return url;
  }

  async function fetchOwnFile(name, url) {
    const response = await fetch(url, {cache: 'no-cache'});
    if (!response.ok) throw new Error('cannot fetch the ' + name + ' ' + url.pathname + ' (HTTP ' + response.status + ')');
    return response.text();
  }

  // The settings.json served beside the page, when there is one.
  async function fetchPageSettings() {
    try {
      const response = await fetch('settings.json', {cache: 'no-cache'});
      return response.ok ? await response.text() : null;
    } catch (e) {
      return null;
    }
  }

  // The files the query names, each checked to be from this site before anything is fetched.
  function namedFiles(query) {
    return Object.entries(FILE_OPTIONS).filter(([key]) => query.has(key))
      .map(([key, path]) => ({key, path, url: ownAddress(key, query.get(key))}));
  }

  async function gatherRun(query, named) {
    const args = [];
    const files = [];
    for (const key of VALUE_OPTIONS) {
      if (query.has(key)) args.push('--' + key, query.get(key));
    }
    for (const {key, path, url} of named) {
      files.push({path, text: await fetchOwnFile(key, url)});
      args.push('--' + key, path);
    }
    if (!query.has('settings')) {
      const text = await fetchPageSettings();
      if (text !== null) {
        files.push({path: FILE_OPTIONS.settings, text});
        args.push('--settings', FILE_OPTIONS.settings);
      }
    }
    return {args, files};
  }

  // The game takes the canvas's pixel size as its screen when it starts: the space the page gives it
  // (inside the safe areas) in device pixels, so that it draws crisply at the phone's pixel ratio.
  function sizeCanvas() {
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(box.width * ratio));
    canvas.height = Math.max(1, Math.round(box.height * ratio));
  }

  // The two big files are asked for at once, beside the run's own files, instead of once the
  // game's script runs: the wasm compiles while it streams in (which needs a server that sends it
  // as application/wasm), and the packed assets wait in memory for the script.
  function startDownloads() {
    const wasm = WebAssembly.compileStreaming(fetch('linkfall.wasm', {credentials: 'same-origin'}))
      .catch((e) => {
        console.warn('linkfall: linkfall.wasm compiles only after its download (' + e.message + ')');
        return fetch('linkfall.wasm', {credentials: 'same-origin'}).then((response) => {
          if (!response.ok) throw new Error('cannot fetch linkfall.wasm (HTTP ' + response.status + ')');
          return response.arrayBuffer();
        }).then((bytes) => WebAssembly.compile(bytes));
      });
    // Without them now, the game's script asks for the assets itself and says what went wrong.
    const data = fetch('linkfall.data', {credentials: 'same-origin'})
      .then((response) => (response.ok ? response.arrayBuffer() : null))
      .catch(() => null);
    // A start that fails before the game's script asks for the wasm leaves no stray rejection.
    wasm.catch(() => {});
    return {wasm, data};
  }

  function startGame({args, files}, {wasm, data}) {
    sizeCanvas();
    window.Module = {
      canvas,
      arguments: args,
      instantiateWasm(imports, receive) {
        wasm.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
          .catch((e) => fail('cannot start the game: ' + e.message));
        return {};
      },
      getPreloadedPackage: (name) => (name === 'linkfall.data' ? data : null),
      preRun: [() => {
        const fs = window.Module.FS || globalThis.FS;
        if (files.length) fs.mkdirTree('/run');
        for (const file of files) fs.writeFile(file.path, file.text);
      }],
      onAbort: (what) => fail('the game stopped: ' + what),
      onExit: (status) => { if (status !== 0) fail('the game ended with status ' + status); },
    };
    const script = document.createElement('script');
    script.src = 'linkfall.js';
    script.onerror = () => fail('cannot load linkfall.js');
    document.body.appendChild(script);
  }

  // A long press must not open the browser's menu over the board.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  // Registered once the game runs, so that the copy it downloads does not slow the first start.
  // Only pages served over https or from this machine can have one; elsewhere the game still
  // plays, it just needs the network to start.
  function keepOfflineCopy() {
    if (!('serviceWorker' in navigator)) return;
    const kept = navigator.serviceWorker.controller;
    navigator.serviceWorker.register('sw.js').then((registration) => {
      // Ask for a new build at every start (the browser itself may wait a day): one found now is
      // fetched in the background and runs from the next start. With no network there is none.
      if (kept) registration.update().catch(() => {});
    }, (e) => console.warn('linkfall: no offline copy: ' + e.message));
  }

  // A new build that the offline copy has fetched in the background waits until it is asked for.
  // Asking before any of the game's files loads means this start already runs it whole; true when
  // the page reloads for that.
  async function takeWaitingBuild() {
    if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller) return false;
    const registration = await navigator.serviceWorker.getRegistration();
    if (!registration || !registration.waiting) return false;
    const waiting = registration.waiting;
    const switched = new Promise((resolve) => {
      navigator.serviceWorker.addEventListener('controllerchange', () => resolve(true), {once: true});
      // A new build that fails to take over leaves this start to go on with the one it has.
      waiting.addEventListener('statechange', () => waiting.state === 'redundant' && resolve(false));
    });
    waiting.postMessage('activate-new-build');
    if (!(await switched)) return false;
    location.reload();
    return true;
  }

  async function start() {
    if (await takeWaitingBuild().catch(() => false)) return;
    const query = new URLSearchParams(location.search);
    const named = namedFiles(query);
    const downloads = startDownloads();
    const run = await gatherRun(query, named);
    startGame(run, {wasm: downloads.wasm, data: await downloads.data});
  }

  start().catch((e) => fail(e.message));
})();
