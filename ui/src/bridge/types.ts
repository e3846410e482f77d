/** The object the shell defines as `window.__LARKHOLD__` before the page script runs. */
export interface LarkholdBridge {
  /** Resolves with the answer as parsed JSON; rejects with the error text (a string). */
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  /** Registers a page-side function the shell can call by id; ids are never reused. */
  transformCallback(fn: (message: unknown) => void, once?: boolean): number;
  /** Forgets a registration; later deliveries to it are dropped. */
  unregisterCallback(id: number): void;
}

/** What the shell hands a `listen` handler for each native event. */
export interface EventMessage<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => Promise<void>;

declare global {
  interface Window {
    __LARKHOLD__?: LarkholdBridge;
    /** Defined by the shell's page extension: a page was left, its leftovers may be collected. */
    __larkholdPageLeft?: () => void;
  }
}
