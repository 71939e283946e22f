// Orders overlapping requests: only the reply to the most recently started one counts.
export class LatestOnly {
  private counter = 0

  begin(): number {
    return ++this.counter
  }

  isLatest(ticket: number): boolean {
    return ticket === this.counter
  }
}
