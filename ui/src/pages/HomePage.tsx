import PagePlaceholder from './PagePlaceholder';

export default function HomePage() {
  return <PagePlaceholder title="Home" />;
}
