// jsdom lays nothing out, so a virtual list would see a zero-high viewport
// and rows of no height. Importing this gives every element a viewport of
// 1200 px and every virtual row (marked by data-index) 40 px, so about 30
// rows plus the overscan are in the document, as in the window.
Object.defineProperty(HTMLElement.prototype, 'clientHeight', {
  configurable: true,
  get: () => 1200,
});
Object.defineProperty(HTMLElement.prototype, 'clientWidth', {
  configurable: true,
  get: () => 1000,
});
Object.defineProperty(HTMLElement.prototype, 'offsetHeight', {
  configurable: true,
  get(this: HTMLElement) {
    return this.hasAttribute('data-index') ? 40 : 0;
  },
});
