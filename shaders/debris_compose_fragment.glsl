// The effect's picture scaled to the output, composed as if no piece were there: what every
// tile without pieces shows.
void main()
{
	fragColor = composeOutput();
}
