// The page's side of the native bridge, injected before the page's own
// scripts run (as a user script, so the page's CSP stays as served).
(() => {
  'use strict';
  if (window.__LARKHOLD__) return;

  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.larkhold;
  const pending = new Map();
  const callbacks = new Map();
  // Call ids start at a random point, so that an answer meant for an earlier
  // load of the page can never settle a call of this one.
  let nextCall = 1 + Math.floor(Math.random() * 2 ** 40);
  let nextCallback = 1;

  function invoke(cmd, args = {}) {
    return new Promise((resolve, reject) => {
      if (!handler) {
        reject('The native bridge is not available');
        return;
      }
      const id = nextCall++;
      const bytes = args instanceof ArrayBuffer || ArrayBuffer.isView(args);
      let message;
      try {
        message = { id, cmd: String(cmd), args: bytes ? '{}' : JSON.stringify(args ?? {}), bytes };
      } catch (err) {
        reject(String(err));
        return;
      }
      pending.set(id, { resolve, reject });
      handler.postMessage(message);
    });
  }

  function settle(id, ok, value) {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (ok) call.resolve(value);
    else call.reject(value);
  }

  // Big answers arrive as text (a function argument, never script source).
  function settleText(id, text) {
    let value;
    try {
      value = JSON.parse(text);
    } catch (err) {
      settle(id, false, String(err));
      return;
    }
    settle(id, true, value);
  }

  function transformCallback(fn, once = false) {
    const id = nextCallback++;
    callbacks.set(id, { fn, once });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function deliver(id, message) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.fn(message);
  }

  Object.defineProperty(window, '__LARKHOLD__', {
    value: Object.freeze({
      invoke,
      transformCallback,
      unregisterCallback,
      _settle: settle,
      _settleText: settleText,
      _deliver: deliver,
    }),
    configurable: false,
    enumerable: false,
    writable: false,
  });

  const ignore = () => {};
  const systemSchemes = ['http:', 'https:', 'mailto:', 'tel:'];

  // Links meant for a new window open with the system's handler.
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((el) => el instanceof HTMLAnchorElement || el instanceof SVGAElement);
    if (!link) return;
    const href = typeof link.href === 'string' ? link.href : link.href && link.href.baseVal;
    if (!href) return;
    const target = typeof link.target === 'string' ? link.target : link.target && link.target.baseVal;
    if (!(target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try {
      url = new URL(href, document.baseURI);
    } catch {
      return;
    }
    if (!systemSchemes.includes(url.protocol)) return;
    event.preventDefault();
    invoke('plugin:opener|open_url', { url: url.href }).catch(ignore);
  });

  // alert() shows the native message dialog; the page does not wait for it.
  window.alert = (message) => {
    invoke('plugin:dialog|message', { message: String(message ?? ''), title: null, kind: null }).catch(ignore);
  };

  function onReady(fn) {
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', fn, { once: true });
    else fn();
  }

  onReady(() => {
    document.body.addEventListener('click', (event) => {
      const link = event.target instanceof Element ? event.target.closest('a') : null;
      if (!link || link.target !== '_blank') return;
      const href = link.href;
      if (!href || !/^(mailto:|tel:|https?:\/\/)\w/.test(href)) return;
      event.preventDefault();
      invoke('plugin:shell|open', { path: href }).catch(ignore);
    });
  });

  // The window's drag region: press moves the window, double-click toggles
  // maximised. Controls inside the region keep their own clicks.
  const controls = 'a, button, input, select, textarea, label, [role="button"], [contenteditable="true"]';
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || !(event.target instanceof Element)) return;
    const region = event.target.closest('[data-larkhold-drag-region]');
    if (!region) return;
    const control = event.target.closest(controls);
    if (control && region.contains(control)) return;
    event.preventDefault();
    const cmd = event.detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging';
    invoke(cmd, {}).catch(ignore);
  });
})();
