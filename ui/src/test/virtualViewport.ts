// jsdom lays nothing out, so a virtual list would see a zero-high viewport
// and show no rows. Importing this gives every element a tall viewport, so
// lists of test size show all their rows.
Object.defineProperty(HTMLElement.prototype, 'clientHeight', {
  configurable: true,
  get: () => 100_000,
});
Object.defineProperty(HTMLElement.prototype, 'clientWidth', {
  configurable: true,
  get: () => 1_000,
});
