import PagePlaceholder from './PagePlaceholder';

export default function HistoryPage() {
  return <PagePlaceholder title="History" />;
}
