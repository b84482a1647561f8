brevora_fuzz(charset platform)
