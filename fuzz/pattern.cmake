brevora_fuzz(pattern msgbase)
