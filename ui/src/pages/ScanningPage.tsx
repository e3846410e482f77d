import PagePlaceholder from './PagePlaceholder';

export default function ScanningPage() {
  return <PagePlaceholder title="Scanning" />;
}
